/*
 * Decides whether a path names an accepted audio file by comparing the lowercased text from its
 * last dot with the list that extensions() returns.
 */
#include "core/AudioFileTypes.h"

#include <algorithm>
#include <cctype>

std::vector<std::string> AudioFileTypes::extensions()
{
    return { ".wav", ".aiff", ".aif", ".mp3", ".flac", ".ogg" };
}

bool AudioFileTypes::hasSupportedExtension(const std::string& path)
{
    // Only '/' separates directories, so a dot in a folder name never counts. "dir.v2/song" is
    // refused, while "Song.MP3" gives ".mp3" and passes.
    const auto slash = path.find_last_of('/');
    const auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    auto extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return (char) std::tolower(c); });
    const auto accepted = extensions();
    return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

std::string AudioFileTypes::describe()
{
    return "WAV, AIFF, MP3, FLAC or Ogg Vorbis";
}
