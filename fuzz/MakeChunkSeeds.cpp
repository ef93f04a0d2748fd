// Writes the seed corpus of fuzz_lumo_data_chunk from real engine output: the data chunk
// the chord engine exports after analysing a short C major / A minor signal, and the same
// chunk cut short (by one byte, to its header, to half).
// usage: make_chunk_seeds FOLDER
#include "chord_engine/LumoIf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_chunk_seeds FOLDER\n");
        return 2;
    }

    const float sampleRate = 11025.0f;
    const int numFrames = (int) (0.6f * sampleRate);
    const double pi = 3.14159265358979323846;
    const double chords[2][3] = { { 261.63, 329.63, 392.0 }, { 220.0, 261.63, 329.63 } };
    std::vector<float> signal((size_t) numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        double sum = 0.0;
        for (double hz : chords[i < numFrames / 2 ? 0 : 1])
            sum += std::sin(2.0 * pi * hz * i / sampleRate);
        signal[(size_t) i] = (float) (0.25 * sum);
    }

    LumoIf* engine = nullptr;
    if (LumoIf::CreateInstance(engine, sampleRate, (int) (30 * sampleRate), 1) != 0)
        return 1;
    const int blockSize = 512;
    for (int start = 0; start < numFrames; start += blockSize)
    {
        const float* channels[] = { signal.data() + start };
        engine->PreProcess(channels, std::min(blockSize, numFrames - start));
    }
    engine->FinishPreProcess();
    std::vector<char> chunk((size_t) engine->GetDataChunkSizeInBytes());
    engine->GetDataChunk(chunk.data());
    LumoIf::DestroyInstance(engine);
    if (chunk.empty())
        return 1;

    const size_t header = 24;
    for (size_t size : { chunk.size(), chunk.size() - 1, header, header + (chunk.size() - header) / 2 })
    {
        const std::string path = std::string(argv[1]) + "/chunk_" + std::to_string(size);
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr || std::fwrite(chunk.data(), 1, size, out) != size)
            return 1;
        std::fclose(out);
    }
    return 0;
}
