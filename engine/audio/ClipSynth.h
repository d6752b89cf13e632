#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"

// The synthesiser behind the clips of assets.json, in three forms:
//  - a tone: { "wave", "frequency", "endFrequency", "duration", "volume", "envelope" };
//  - layers: { "volume": 1, "layers": [ tone + "delay" (seconds), ... ] }, tones summed, each
//    starting at its delay; the clip lasts until the last one ends;
//  - a score: { "tempo": beats per minute, "volume": 1, "parts": [ part, ... ] }, where a part is
//    a tone without "duration" plus "notes", "repeat" (times through its notes, 1) and "drop"
//    (the pitch falls to this fraction of the note's over each note, 1: a drum). "notes" is a
//    list of NOTE:BEATS separated by spaces: NOTE a name and octave (C4, F#3, Bb2; A4 is 440 Hz),
//    "x" the part's own "frequency" (drums, noise), or "r" a rest. The clip lasts as long as
//    its longest part.
// Each note takes the part's envelope; samples are added into `out` (grown as needed). With
// `fill` false the description is checked and `out` only grown to the clip's length (silent):
// a clip's length is known at load, its samples made when it is first played.
bool SynthTone(const Json& j, const std::string& where, const double* noteFrequency, uint32_t& noise, std::vector<float>& out, size_t offset,
               std::string& error, double noteSeconds = 0, double volumeScale = 1, bool fill = true);
bool SynthLayers(const Json& j, uint32_t& noise, std::vector<float>& out, std::string& error, bool fill = true);
bool SynthScore(const Json& j, uint32_t& noise, std::vector<float>& out, std::string& error, bool fill = true);
// The frequency of a note name such as "C4", "F#3" or "Bb2"; false for anything else.
bool NoteFrequency(const std::string& note, double& hz);
