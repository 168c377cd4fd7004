#pragma once

#include <string>

namespace tidewell::render
{
/** Mends the header libsndfile writes for a 32-bit float WAV file, in place: its 16-byte fmt
    chunk lacks the size field of the extension every format but integer PCM carries (sox
    warns about it), and its PEAK chunk holds the time of writing, so the same samples never
    gave the same bytes twice. The fmt chunk grows by those two bytes (an empty extension),
    and the PEAK chunk becomes padding two bytes shorter: the audio stays where it is.
    Returns false, the file unchanged, when the header is not laid out as libsndfile lays
    it out. */
bool mendFloatWavHeader (const std::string& path);
} // namespace tidewell::render
