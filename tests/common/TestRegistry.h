#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Lets one test program of a folder hold several Qt Test classes, each in its own file:
// a file ends with VELMORA_TEST(ClassName) instead of QTEST_MAIN, and TestMain.cpp runs them all.
using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& RegisteredTests();

template <typename T>
struct TestRegistrar
{
    TestRegistrar()
    {
        RegisteredTests().push_back([] { return std::make_unique<T>(); });
    }
};

#define VELMORA_TEST(Class) static TestRegistrar<Class> velmoraTestRegistrar##Class;
