#pragma once
#include <string>
#include <vector>

// The audio files the analysis front ends accept, by extension (ignoring case). The
// command line and the other front ends ask here; the window keeps its own list.
class AudioFileTypes
{
public:
    // ".wav", ".aiff", ".aif", ".mp3", ".flac", ".ogg"
    static std::vector<std::string> extensions();
    static bool hasSupportedExtension(const std::string& path);
    // "WAV, AIFF, MP3, FLAC or Ogg Vorbis", for messages.
    static std::string describe();
};
