/*
 * Loads a sample file whenever the fileName parameter changes. The load runs synchronously inside
 * the listener callback, and the last path that loaded is remembered, so writing the same name
 * again does not reload it.
 */
#include "controllable/audio/MemoryFileAudioSource.h"
#include "controllable/api/ParameterType.h"

namespace tezControllableAudio
{
MemoryFileAudioSource::MemoryFileAudioSource()
    : fileName(tezControllableAPI::ParameterType::STRING->createParameter("fileName")),
      loading(tezControllableAPI::ParameterType::BOOL->createParameter("loading"))
{
    loading.defaultValue = false;
    addParameter(fileName.getParameterDef(), false);
    addParameter(loading.getParameterDef(), true);
    // The source listens to its own fileName parameter; the destructor removes the listener with
    // the same flag.
    fileName.getParameter()->addChangeListener(this, true);
}

MemoryFileAudioSource::~MemoryFileAudioSource()
{
    fileName.getParameter()->removeChangeListener(this, true);
}

void MemoryFileAudioSource::changeListenerCallback(tezControllableAPI::Parameter::Ptr changed)
{
    if (changed.get() != fileName.getParameter())
        return;
    // "loading" stays true for the whole callback, including for paths that are rejected or
    // already loaded.
    loading.setValue(true);
    const juce::String path = fileName.getValue();
    // Only absolute paths: a relative one would depend on the working directory.
    if (! juce::File::isAbsolutePath(path))
        fileName.setValue("");
    else if (path != loadedFileName)
    {
        // A path equal to the loaded one is skipped.
        if (readFromFile(juce::File(path)) == readOk)
        {
            // The path is recorded only on success, so after a failed load the previous samples
            // keep playing.
            loadedFileName = path;
            onSampleDataReplaced();
        }
        else
            fileName.setValue("");
    }
    loading.setValue(false);
}
}
