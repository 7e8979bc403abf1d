// A library without a registration entry.
extern "C" __attribute__((visibility("default"))) int SomethingElse()
{
    return 1;
}
