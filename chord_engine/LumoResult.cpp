/*
 * Implements the result container and its element handle. Each ChordSequenceElement owns at most
 * one heap Impl, which is deep-copied on copy and handed over on move. LumoResult keeps two
 * vectors indexed by entry, the entries and their alternative lists, filled separately by AddEntry
 * and AddAlternativeChords and read back as copies. An element with no Impl, or with an Impl
 * marked invalid, reads as invalid with -1 start time and probability.
 */
#include "chord_engine/LumoResult.h"

#include "dsp/tezFactory.h"

#include <memory>
#include <utility>

using Element = LumoResultIf::ChordSequenceElement;

Element::Impl::Impl(float startTimeInS, const LumoGlobals::Chord& chord, float probability)
    : m_fStartTimeInS(startTimeInS), m_Chord(chord), m_fProbability(probability), m_bIsValid(true)
{
}

Element::Impl* Element::Impl::InvalidObject()
{
    // The constructor always marks an Impl valid, so the flag is cleared afterwards; the caller
    // owns the returned pointer and hands it to an element.
    Impl* impl = new Impl(-1.0f, LumoGlobals::Chord(), -1.0f);
    impl->m_bIsValid = false;
    return impl;
}

Element::ChordSequenceElement() : m_pImpl(nullptr) {}
Element::ChordSequenceElement(Impl* impl) : m_pImpl(impl) {}
Element::ChordSequenceElement(const ChordSequenceElement& other)
    : m_pImpl(other.m_pImpl != nullptr ? new Impl(*other.m_pImpl) : nullptr)
{
}

Element& Element::operator=(const ChordSequenceElement& other)
{
    if (this != &other)
    {
        // The copy is made before the old Impl is deleted, so a failing allocation leaves this
        // element unchanged.
        Impl* copy = other.m_pImpl != nullptr ? new Impl(*other.m_pImpl) : nullptr;
        delete m_pImpl;
        m_pImpl = copy;
    }
    return *this;
}

Element::ChordSequenceElement(ChordSequenceElement&& other) noexcept : m_pImpl(other.m_pImpl)
{
    // The source is left null, so it reads as invalid and its destructor deletes nothing.
    other.m_pImpl = nullptr;
}

Element& Element::operator=(ChordSequenceElement&& other) noexcept
{
    if (this != &other)
    {
        delete m_pImpl;
        m_pImpl = other.m_pImpl;
        other.m_pImpl = nullptr;
    }
    return *this;
}

Element::~ChordSequenceElement()
{
    delete m_pImpl;
}

bool Element::IsValid() const
{
    return m_pImpl != nullptr && m_pImpl->m_bIsValid;
}
float Element::GetStartTimeInS() const
{
    return m_pImpl != nullptr ? m_pImpl->m_fStartTimeInS : -1.0f;
}
LumoGlobals::Chord Element::GetChord() const
{
    return m_pImpl != nullptr ? m_pImpl->m_Chord : LumoGlobals::Chord();
}
float Element::GetProbability() const
{
    return m_pImpl != nullptr ? m_pImpl->m_fProbability : -1.0f;
}

int LumoResult::GetNumEntries() const
{
    return static_cast<int>(m_Entries.size());
}

Element LumoResult::GetEntry(int index) const
{
    // With three entries, index 3 or -1 gets a fresh invalid element instead of an out-of-range
    // read.
    if (index < 0 || index >= GetNumEntries())
        return Element(Element::Impl::InvalidObject());
    return m_Entries[static_cast<size_t>(index)];
}

std::vector<Element> LumoResult::GetAlternativeChords(int index) const
{
    // Checked against the alternatives' own size, because the two lists are filled independently
    // and may differ in length.
    if (index < 0 || index >= static_cast<int>(m_Alternatives.size()))
        return {};
    return m_Alternatives[static_cast<size_t>(index)];
}

void LumoResult::AddEntry(const ChordSequenceElement& entry)
{
    m_Entries.push_back(entry);
}
void LumoResult::AddEntry(ChordSequenceElement&& entry)
{
    m_Entries.push_back(std::move(entry));
}

void LumoResult::AddAlternativeChords(std::vector<ChordSequenceElement>& alternatives)
{
    m_Alternatives.push_back(alternatives);
}

void LumoResult::AddAlternativeChords(std::vector<ChordSequenceElement>&& alternatives)
{
    m_Alternatives.push_back(std::move(alternatives));
}

bool LumoResultIf::CreateInstance(LumoResultIf*& out)
{
    // The handle is nulled first, so on failure the caller holds null; the result is true only
    // when the factory answers 0.
    out = nullptr;
    return tezCreateInstance(out, { 1, 1, 1 }, [] { return std::make_unique<LumoResult>(); }) == 0;
}

void LumoResultIf::DestroyInstance(LumoResultIf*& result)
{
    tezDestroyInstance(result, 0);
}
