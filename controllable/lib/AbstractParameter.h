#pragma once
#include "controllable/api/AutomationHandle.h"
#include "controllable/api/ChangeListenerStrategy.h"
#include "controllable/api/ParameterChangeListenerList.h"
#include "controllable/api/ParameterDef.h"
#include <atomic>

namespace tezControllableLib
{
// Name, descriptions, listener lists and update strategy of a parameter.
// A change reaches the synchronous listeners in the changing thread and the
// message-thread listeners either at once (on the message thread) or through
// the type's FIFO and timer (elsewhere). Thread-safe for changes and
// listener edits; the other fields are set up before sharing.
class AbstractParameter : public tezControllableAPI::ParameterDef
{
public:
    explicit AbstractParameter(const juce::String& parameterName);
    ~AbstractParameter() override;

    juce::String getName() const override { return name; }
    juce::String getDescription() const override { return description; }
    juce::String getLongDescription() const override { return longDescription; }
    void setDescription(juce::String text) override { description = text; }
    void setLongDescription(juce::String text) override { longDescription = text; }
    bool isTransient() override { return transient; }
    void setTransient(bool isTransientParameter) override { transient = isTransientParameter; }

    void addChangeListener(tezControllableAPI::ParameterChangeListener* listener, bool synchronous) override;
    void removeChangeListener(tezControllableAPI::ParameterChangeListener* listener, bool synchronous) override;
    void informChangeListeners(bool unused, bool skipSynchronous) override;
    bool hasChangeListeners() override;

    tezControllableAPI::ChangeListenerStrategy* getUpdateStrategy() override { return updateStrategy.get(); }
    void setUpdateStrategy(tezControllableAPI::ChangeListenerStrategy* strategy) override;

    // Replaces the automation handle by a new BasicAutomationHandle and returns it.
    tezControllableAPI::AutomationHandle* enableAutomation(
        juce::AudioProcessor* processor, int index, juce::String displayName,
        tezControllableAPI::AutomationNormalizer* normalizer) override;
    void disableAutomation() override;
    tezControllableAPI::AutomationHandle* getAutomationHandle() override { return automationHandle.get(); }

    tezControllableAPI::Parameter* createView(const juce::String& viewName,
                                              tezControllableAPI::ParameterType* type) override;
    tezControllableAPI::Parameter* createCopy(const juce::String& copyName) override;

    // Reads and clears the flag polled by the AsyncInformThread.
    bool hasAsyncInformPending() { return asyncInformPending.exchange(false); }
    void setAsyncInformPending() { asyncInformPending = true; }

    static int getNumInstances() { return m_iInstanceCounter.load(); }

    // An optional polling path: a process-wide thread that every 5 ms informs
    // the registered parameters whose pending flag is set.
    class AsyncInformThread : public juce::Thread, public juce::DeletedAtShutdown
    {
    public:
        static AsyncInformThread* getInstance();
        ~AsyncInformThread() override;

        void addParameter(AbstractParameter* parameter);
        void removeParameter(AbstractParameter* parameter);
        static bool isCurrentThread();
        // One pass in the caller's thread; answers whether anything was informed.
        bool checkForPendingUpdates();
        void run() override;

    private:
        AsyncInformThread();

        juce::CriticalSection lock;
        juce::Array<AbstractParameter*> parameters;
        static AsyncInformThread* instance;
        static juce::CriticalSection instanceLock;
    };

protected:
    juce::String name;
    juce::String description;
    juce::String longDescription;
    bool transient = false;
    tezControllableAPI::ParameterChangeListenerList messageThreadListeners { this };
    tezControllableAPI::ParameterChangeListenerList synchronousListeners { this };
    std::atomic<int> listenerCount { 0 };
    tezControllableAPI::ChangeListenerStrategy::Ptr updateStrategy;
    tezControllableAPI::AutomationHandle::Ptr automationHandle;
    std::atomic<bool> asyncInformPending { false };

private:
    // Set once this parameter went into a FIFO, so that its destructor
    // clears the entries still queued.
    std::atomic<bool> wasQueued { false };

    static std::atomic<int> m_iInstanceCounter;
};
}
