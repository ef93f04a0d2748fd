#pragma once

// Hooks for an owner that fades one source out while another fades in.
class CrossfadeableSource
{
public:
    virtual ~CrossfadeableSource() = default;
    virtual void onBeginCrossfadeOut() {}
    virtual void onEndCrossfadeOut() {}
};
