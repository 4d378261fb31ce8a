#pragma once
// A clip's length, said one way wherever it is said (info, export, the range warnings,
// inspect). There are three, and each is named for what it is:
//   - the source's: its seconds as the scene file gives them ("1.25 s in the source");
//   - the exported range: the source's rounded up to whole steps of the exporter's 30 Hz grid,
//     so that every bone has keys at both ends ("38 steps of 1/30 s (1.267 s)");
//   - the engine's: what the engine plays, read from the written animation file by its own
//     rule (looping: the time of the root's last key; one-shot: of the key before it), in
//     whole milliseconds ("the engine plays it 1266 ms looping, 1233 ms one-shot").
// The engine's lengths are never derived from the range: the written keys decide them.
#include "hostsdk/hosttypes.h"

#include <string>

inline constexpr TimeValue kExportGridStep = TIME_TICKSPERSEC / 30; // 160 ticks

// The end of the exported range in ticks for a part of a clip `seconds` long: rounded to the
// nearest tick, then up to the grid.
TimeValue exported_range_ticks(double seconds);
// The same in whole grid steps.
long long exported_steps(double seconds);

// "1.25 s" (up to three decimals, no trailing zeros).
std::string length_seconds_text(double seconds);
// "1.25 s in the source".
std::string source_length_text(double seconds);
// "38 steps of 1/30 s (1.267 s)".
std::string exported_range_text(long long steps);
// "1.25 s in the source, exported as 38 steps of 1/30 s (1.267 s)".
std::string clip_length_text(double source_seconds);
// "the engine plays it 1266 ms looping, 1233 ms one-shot".
std::string engine_length_text(long long looping_ms, long long one_shot_ms);
