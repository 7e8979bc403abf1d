#pragma once

// The practice line's voice program (velmora-voice, see VoiceProgram.cpp) and the program speak in
// netstrings over the voice program's standard input and output. Each message is one letter, its kind,
// followed by its text.
namespace VoiceProtocol {

// From the voice program, once, before anything else: the voice is loaded and waits for texts.
inline constexpr char Ready = 'R';
// From the voice program, once, instead of Ready; it ends then. The text is one of the words below.
inline constexpr char Failed = 'E';
inline constexpr char NoData[] = "data";    // espeak-ng found no usable data folder
inline constexpr char NoVoice[] = "voice";  // the data has no such voice

// To the voice program: a UTF-8 text to say. Answered by Audio: the speech as 16-bit samples in the
// machine's byte order at the telephone line's 8 kHz.
inline constexpr char Speak = 'S';
inline constexpr char Audio = 'A';
// To the voice program: a UTF-8 text, answered by Phonemes with espeak-ng's phoneme string for it, in
// which "(xx)" marks a switch to another language.
inline constexpr char Phonemes = 'P';

}
