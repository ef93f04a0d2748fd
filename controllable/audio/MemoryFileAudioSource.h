#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/audio/MemoryAudioSource.h"
#include "controllable/handle/StringParamDefHandle.h"

namespace tezControllableAudio
{
// A memory source that loads the file whose absolute path is written into
// "fileName" (in the writing thread). A relative path or a failed load sets
// "fileName" back to empty; "loading" is true while a load runs.
class MemoryFileAudioSource : public MemoryAudioSource, public tezControllableAPI::ParameterChangeListener
{
public:
    MemoryFileAudioSource();
    ~MemoryFileAudioSource() override;

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override;
    // Called after a successful load.
    virtual void onSampleDataReplaced() {}

    juce::String getLoadedFileName() const { return loadedFileName; }

private:
    juce::String loadedFileName;
    tezControllableHandle::StringParamDefHandle fileName;
    tezControllableHandle::BoolParamDefHandle loading;
};
}
