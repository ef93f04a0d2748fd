// The extension lumo._lumo: the analysis core for Python. The package's __init__ checks
// the caller's arguments and builds the public functions on these.
#include "core/AnalysisCore.h"
#include "core/AnalysisSettings.h"
#include "core/AudioFileTypes.h"
#include "python/PythonAnalysis.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace py = pybind11;

namespace
{
// Set once in the module initialiser to the AnalysisError class, before any function of the module
// can be called. raise uses it for every failure that has no built-in Python exception.
PyObject* analysisErrorType = nullptr;

// Maps a failed outcome to a Python exception: badInput to ValueError, noFile to
// FileNotFoundError, isFolder to IsADirectoryError, and any other failure to AnalysisError. The
// error is set on the interpreter first, then error_already_set is thrown, so pybind11 hands
// exactly that exception to the caller. This uses the C API, so the GIL must be held.
[[noreturn]] void raise(const PythonAnalysis::Outcome& outcome)
{
    PyObject* type = analysisErrorType;
    switch (outcome.failure)
    {
        case PythonAnalysis::Failure::badInput: type = PyExc_ValueError; break;
        case PythonAnalysis::Failure::noFile: type = PyExc_FileNotFoundError; break;
        case PythonAnalysis::Failure::isFolder: type = PyExc_IsADirectoryError; break;
        default: break;
    }
    PyErr_SetString(type, outcome.message.c_str());
    throw py::error_already_set();
}

void check(const PythonAnalysis::Outcome& outcome)
{
    // Returns quietly on success; callers run it only after the GIL has been taken back.
    if (! outcome.ok())
        raise(outcome);
}

// bool is refused explicitly because Python's True is also an int and would pass PyNumber_Check.
// str and bytes are refused before that check and complex after it, so only real numbers, numpy
// scalars among them, get through. A refusal names the type, as in "bass_weight must be a number,
// not bool".
std::string numberText(const py::handle& value, const char* name)
{
    // Any real number (numpy's too), but not True or "0.5".
    if (py::isinstance<py::bool_>(value) || py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value)
        || ! PyNumber_Check(value.ptr()) || PyComplex_Check(value.ptr()))
        throw py::type_error(std::string(name) + " must be a number, not "
                             + std::string(py::str(value.get_type().attr("__name__"))));
    // The number reaches the settings as text, as it does from the command line. %.17g prints
    // enough digits for the double to read back exactly, so 0.1 becomes "0.10000000000000001", and
    // forty characters hold any such output.
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>());
    return text;
}

// The keywords' values as settings, each read and refused as the command line reads and
// refuses its option. None keeps the value base has.
AnalysisSettings settingsFrom(const AnalysisSettings& base, const py::object& dictionary, const py::object& bassWeight,
                              const py::object& key, const py::object& keyWeight, const py::object& merge,
                              const py::object& context)
{
    // Starts from base, so keywords left as None keep their values. Each given keyword except
    // merge goes through AnalysisSettings::set as text, with the command line's checks; a refusal
    // becomes a ValueError carrying set's message.
    AnalysisSettings settings = base;
    const auto set = [&](const char* name, const std::string& value) {
        std::string refusal;
        if (! settings.set(name, value, refusal))
            throw py::value_error(refusal);
    };
    if (! dictionary.is_none())
        set("dictionary", py::cast<std::string>(dictionary));
    if (! bassWeight.is_none())
        set("bass_weight", numberText(bassWeight, "bass_weight"));
    if (! key.is_none())
        set("key", py::cast<std::string>(key));
    if (! keyWeight.is_none())
        set("key_weight", numberText(keyWeight, "key_weight"));
    // merge is the one keyword assigned directly rather than through set.
    if (! merge.is_none())
        settings.decode.merge = merge.cast<bool>();
    // "auto", "on" or "off"; True and False as before the choice had three values.
    if (py::isinstance<py::str>(context))
        set("context", py::cast<std::string>(context));
    else if (! context.is_none())
        settings.decode.context = context.cast<bool>() ? ContextDecoding::on : ContextDecoding::off;
    return settings;
}

// For callers that hold only decode settings: the rest of the settings stay at their defaults, and
// those callers keep only the .decode of the result.
AnalysisSettings settingsFrom(const DecodeSettings& base, const py::object& dictionary, const py::object& bassWeight,
                              const py::object& key, const py::object& keyWeight, const py::object& merge,
                              const py::object& context)
{
    AnalysisSettings settings;
    settings.decode = base;
    return settingsFrom(settings, dictionary, bassWeight, key, keyWeight, merge, context);
}

// The result's settings as AnalysisSettings prints them, as Python values: words stay
// strings ("none" for no key becomes None), true/false bools, numbers numbers.
py::dict settingsDict(const PythonAnalysis& a)
{
    // Parses the result's printed settings; the parse error text is not used.
    AnalysisSettings settings;
    std::string error;
    AnalysisSettings::parse(a.result().settings, settings, error);
    py::dict d;
    // The order of the tests matters. A text field stays a string even if its value reads "true",
    // and only non-text fields reach the bool, int and float cases. alternatives is the one
    // integer; every other number becomes a float through strtod, so "0.5" gives 0.5.
    for (const auto& field : settings.fields())
    {
        if (field.name == "key" && field.value == "none")
            d[field.name.c_str()] = py::none();
        else if (field.isText)
            d[field.name.c_str()] = field.value;
        else if (field.value == "true" || field.value == "false")
            d[field.name.c_str()] = field.value == "true";
        else if (field.name == "alternatives")
            d[field.name.c_str()] = std::stoi(field.value);
        else
            d[field.name.c_str()] = std::strtod(field.value.c_str(), nullptr);
    }
    return d;
}

// How the audio is analysed: the settings of the analysis, before the decoding keywords.
AnalysisSettings audioSettingsFrom(bool beats, const std::string& beatEngine)
{
    // Only beats and the beat engine are set here. The engine name is checked by set like its
    // command-line option, and an unknown one raises ValueError.
    AnalysisSettings settings;
    settings.beats = beats;
    std::string refusal;
    if (! settings.set("beat_engine", beatEngine, refusal))
        throw py::value_error(refusal);
    return settings;
}

py::object optionalNumber(bool present, py::object value)
{
    // The caller builds value either way; when it is absent, None is returned instead.
    return present ? value : py::none();
}

PythonAnalysis analyseFile(const std::string& path, const std::string& absolutePath, bool beats,
                           const std::string& beatEngine, const py::object& dictionary, const py::object& bassWeight,
                           const py::object& key, const py::object& keyWeight, const py::object& merge,
                           const py::object& context)
{
    // The settings are built while the GIL is held, since building them reads Python objects and
    // may raise ValueError or TypeError.
    const auto settings =
        settingsFrom(audioSettingsFrom(beats, beatEngine), dictionary, bassWeight, key, keyWeight, merge, context);
    PythonAnalysis out;
    PythonAnalysis::Outcome outcome;
    {
        // The GIL is released only for the analysis itself, so other Python threads can run. The
        // block ends before check because raising needs the GIL back.
        py::gil_scoped_release release;
        outcome = PythonAnalysis::analyseFile(path, absolutePath, settings, out);
    }
    check(outcome);
    return out;
}

// samples: a C-contiguous float32 or float64 array of shape (channels, frames).
PythonAnalysis analyseSamples(const py::array& samples, double sampleRate, bool beats, const std::string& beatEngine,
                              const py::object& dictionary, const py::object& bassWeight, const py::object& key,
                              const py::object& keyWeight, const py::object& merge, const py::object& context)
{
    const auto settings =
        settingsFrom(audioSettingsFrom(beats, beatEngine), dictionary, bassWeight, key, keyWeight, merge, context);
    // Only two-dimensional float32 and float64 arrays in C order are accepted. C order makes each
    // channel one contiguous row that blocks can point into.
    const bool isFloat = py::isinstance<py::array_t<float>>(samples);
    const bool isDouble = py::isinstance<py::array_t<double>>(samples);
    if (! (isFloat || isDouble) || samples.ndim() != 2 || ! (samples.flags() & py::array::c_style))
        throw py::value_error("samples must be a C-contiguous float32 or float64 array of shape (channels, n)");
    // NaN, infinities, zero and negative rates are refused. The rate is printed through
    // numberText, so -1 appears as "-1" in the message.
    if (! std::isfinite(sampleRate) || sampleRate <= 0.0)
        throw py::value_error("sample_rate must be a positive number of Hz, not "
                              + numberText(py::float_(sampleRate), "sample_rate"));
    // The beat tracker is made before the chord engine refuses such rates, and fails on them.
    if (! AnalysisCore::supportsSampleRate(sampleRate))
        raise({ PythonAnalysis::Failure::analysis, AnalysisCore::unsupportedRateMessage(sampleRate) });
    // The shape is (channels, frames); zero channels and more than 1024 are refused.
    const auto numChannels = samples.shape(0);
    const long long numFrames = (long long) samples.shape(1);
    if (numChannels < 1 || numChannels > 1024)
        throw py::value_error("samples must have 1 to 1024 channels, not " + std::to_string(numChannels));

    const void* data = samples.data();
    // Only float64 input needs converting: each channel gets one reusable buffer of
    // kSampleBlockSize floats, while float32 input is read in place.
    std::vector<std::vector<float>> converted;
    std::vector<const float*> pointers((size_t) numChannels);
    if (isDouble)
        converted.assign((size_t) numChannels, std::vector<float>(PythonAnalysis::kSampleBlockSize));

    // The analysis calls this with a start frame and a count n, and it returns one pointer per
    // channel to n floats, valid until the next call because pointers and converted are reused. In
    // C order, frame f of channel c lies at c * numFrames + f, so with 1000 frames, channel 1 at
    // start 256 is element 1256. For float64 input, n must not exceed kSampleBlockSize. Only the
    // array's memory is touched, never Python objects, so it runs without the GIL while this call
    // keeps samples alive.
    auto blocks = [&](long long start, int n, PythonAnalysis::Outcome& problem) -> const float* const* {
        for (py::ssize_t c = 0; c < numChannels; ++c)
        {
            const long long offset = (long long) c * numFrames + start;
            const float* block;
            if (isDouble)
            {
                const double* in = static_cast<const double*>(data) + offset;
                float* out = converted[(size_t) c].data();
                for (int i = 0; i < n; ++i)
                    out[i] = (float) in[i];
                block = out;
            }
            else
            {
                block = static_cast<const float*>(data) + offset;
            }
            // Every sample handed out is checked. The first NaN or infinity stops the analysis
            // with badInput, naming its channel and frame, and raise turns that into ValueError.
            for (int i = 0; i < n; ++i)
                if (! std::isfinite(block[i]))
                {
                    problem = { PythonAnalysis::Failure::badInput, "samples must be finite: channel "
                                                                       + std::to_string(c) + ", frame "
                                                                       + std::to_string(start + i) + " is "
                                                                       + (std::isnan(block[i]) ? "NaN" : "infinite") };
                    return nullptr;
                }
            pointers[(size_t) c] = block;
        }
        return pointers.data();
    };

    PythonAnalysis out;
    PythonAnalysis::Outcome outcome;
    {
        py::gil_scoped_release release;
        // numChannels fits in an int because it was limited to 1024 above.
        outcome = PythonAnalysis::analyseSamples(blocks, (int) numChannels, numFrames, sampleRate, settings, out);
    }
    check(outcome);
    return out;
}

PythonAnalysis fromDataChunk(const py::bytes& chunk, const py::object& dictionary, const py::object& bassWeight,
                             const py::object& key, const py::object& keyWeight, const py::object& merge,
                             const py::object& context)
{
    // The bytes are parsed into a StoredAnalysis held by shared_ptr and passed to fromStored that
    // way. Malformed bytes raise ValueError with the parser's message.
    auto stored = std::make_shared<StoredAnalysis>();
    std::string error;
    if (! StoredAnalysis::parse(std::string(chunk), *stored, error))
        throw py::value_error(error);
    // The keywords are layered over the stored settings and only the decode part is kept: the
    // stored analysis is decoded again rather than any audio being analysed.
    const auto settings = settingsFrom(stored->settings, dictionary, bassWeight, key, keyWeight, merge, context).decode;
    PythonAnalysis out;
    PythonAnalysis::Outcome outcome;
    {
        py::gil_scoped_release release;
        outcome = PythonAnalysis::fromStored(stored, settings, out);
    }
    check(outcome);
    return out;
}

PythonAnalysis redecode(const PythonAnalysis& self, const py::object& dictionary, const py::object& bassWeight,
                        const py::object& key, const py::object& keyWeight, const py::object& merge,
                        const py::object& context)
{
    // Works like the constructor, with this analysis's settings as the base. self is left as it is
    // and a new Analysis is returned.
    const auto settings = settingsFrom(self.settings(), dictionary, bassWeight, key, keyWeight, merge, context).decode;
    PythonAnalysis out;
    PythonAnalysis::Outcome outcome;
    {
        py::gil_scoped_release release;
        outcome = self.redecode(settings, out);
    }
    check(outcome);
    return out;
}
}

PYBIND11_MODULE(_lumo, m)
{
    m.doc() = "The chord and beat analysis core.";
    // Being static, the exception class outlives module setup. It subclasses RuntimeError, and its
    // pointer is kept for raise.
    static py::exception<std::runtime_error> analysisError(m, "AnalysisError", PyExc_RuntimeError);
    analysisErrorType = analysisError.ptr();

    // The file name extensions analyze() reads, as lumo-analyze accepts them: (".wav", ...)
    m.attr("AUDIO_EXTENSIONS") = py::tuple(py::cast(AudioFileTypes::extensions()));
    // These constants are read once, when the module is imported.
    m.attr("CHORD_ENGINE_VERSION") = AnalysisCore::chordEngineVersion();
    // The default variant's; each result names its own in versions.
    m.attr("BEAT_ENGINE_VERSION") = AnalysisCore::beatEngineVersion(AnalysisSettings().beatEngine);

    // Chord, Key and Analysis expose the core's structures read-only.
    py::class_<ChordAnalysis::Chord>(m, "Chord", "One chord: start and end in seconds, label, probability.")
        .def_readonly("start", &ChordAnalysis::Chord::startSeconds)
        .def_readonly("end", &ChordAnalysis::Chord::endSeconds)
        .def_readonly("label", &ChordAnalysis::Chord::label)
        .def_readonly("probability", &ChordAnalysis::Chord::probability)
        .def_readonly("name", &ChordAnalysis::Chord::name,
                      "The label with its root spelled in the local key: 'Bb:maj' in F major.")
        .def_readonly("numeral", &ChordAnalysis::Chord::numeral,
                      "Roman numeral in the local key: 'IV', 'V7', 'bVII'; '' for no chord.")
        .def_property_readonly(
            "root",
            [](const ChordAnalysis::Chord& c) -> py::object {
                // A negative pitch class marks no chord and becomes None.
                return c.rootPitchClass >= 0 ? py::object(py::int_(c.rootPitchClass)) : py::none();
            },
            "Pitch class of the root, 0 = C .. 11 = B; None for no chord.")
        .def_property_readonly(
            "alternatives",
            [](const ChordAnalysis::Chord& c) {
                py::list list;
                for (const auto& a : c.alternatives)
                    list.append(py::make_tuple(a.label, a.probability));
                return list;
            },
            "Ranked (label, probability) pairs, best first.")
        .def("__repr__", [](const ChordAnalysis::Chord& c) {
            char text[64];
            // Times get three decimals. The probability is std::to_string's six-decimal text cut
            // to five characters, which truncates rather than rounds: 0.87659 gives "0.876".
            std::snprintf(text, sizeof(text), "%.3f, %.3f, ", c.startSeconds, c.endSeconds);
            return "Chord(" + std::string(text) + "'" + c.label + "', p=" + std::to_string(c.probability).substr(0, 5)
                   + ")";
        });

    py::class_<ChordAnalysis::Key>(m, "Key", "A key: tonic and mode, over a stretch of the song.")
        .def_readonly("start", &ChordAnalysis::Key::startSeconds)
        .def_readonly("end", &ChordAnalysis::Key::endSeconds)
        .def_readonly("label", &ChordAnalysis::Key::label, "'F:maj', 'C#:min'.")
        .def_readonly("name", &ChordAnalysis::Key::name, "'F major', 'C# minor'.")
        .def_property_readonly(
            "tonic", [](const ChordAnalysis::Key& k) { return k.tonicPitchClass; }, "Pitch class, 0 = C .. 11 = B.")
        .def_property_readonly("mode", [](const ChordAnalysis::Key& k) { return k.minor ? "minor" : "major"; })
        .def_readonly("confidence", &ChordAnalysis::Key::confidence, "0..1.")
        .def("__repr__", [](const ChordAnalysis::Key& k) {
            char text[64];
            std::snprintf(text, sizeof(text), "%.3f, %.3f, ", k.startSeconds, k.endSeconds);
            // Same layout as Chord's repr, with the confidence cut to five characters.
            return "Key(" + std::string(text) + "'" + k.label
                   + "', confidence=" + std::to_string(k.confidence).substr(0, 5) + ")";
        });

    // The constructor takes a data_chunk, so Analysis(a.data_chunk) rebuilds an analysis without
    // its audio. Every property below reads from result().
    py::class_<PythonAnalysis>(m, "Analysis")
        .def(py::init(&fromDataChunk), py::arg("data_chunk"), py::kw_only(), py::arg("dictionary") = py::none(),
             py::arg("bass_weight") = py::none(), py::arg("key") = py::none(), py::arg("key_weight") = py::none(),
             py::arg("merge") = py::none(), py::arg("context") = py::none(),
             "Decodes a stored analysis (Analysis.data_chunk) again; settings left out keep the stored ones.")
        .def_property_readonly("chords", [](const PythonAnalysis& a) { return a.result().chords; })
        .def_property_readonly(
            "key",
            [](const PythonAnalysis& a) -> py::object {
                // A key that is not known, as for silence, comes back as None rather than a Key
                // with an empty label.
                return a.result().key.isKnown() ? py::cast(a.result().key) : py::none();
            },
            "The song's key (a Key); None when none was found (silence).")
        .def_property_readonly(
            "keys", [](const PythonAnalysis& a) { return a.result().keys; },
            "Where the key changes: Keys over contiguous stretches, in time order.")
        .def_property_readonly(
            "intervals",
            [](const PythonAnalysis& a) {
                const auto& chords = a.result().chords;
                // Built as an (n, 2) float64 array; with no chords the shape is (0, 2).
                py::array_t<double> out({ (py::ssize_t) chords.size(), (py::ssize_t) 2 });
                auto view = out.mutable_unchecked<2>();
                for (size_t i = 0; i < chords.size(); ++i)
                {
                    view((py::ssize_t) i, 0) = chords[i].startSeconds;
                    view((py::ssize_t) i, 1) = chords[i].endSeconds;
                }
                return out;
            },
            "Chord start and end times in seconds, shape (n, 2).")
        .def_property_readonly("labels",
                               [](const PythonAnalysis& a) {
                                   std::vector<std::string> labels;
                                   for (const auto& c : a.result().chords)
                                       labels.push_back(c.label);
                                   return labels;
                               })
        .def_property_readonly("probabilities",
                               [](const PythonAnalysis& a) {
                                   const auto& chords = a.result().chords;
                                   // One float32 per chord in chord order, so it lines up with
                                   // intervals and labels.
                                   py::array_t<float> out((py::ssize_t) chords.size());
                                   for (size_t i = 0; i < chords.size(); ++i)
                                       out.mutable_at((py::ssize_t) i) = chords[i].probability;
                                   return out;
                               })
        .def_property_readonly(
            "beats",
            [](const PythonAnalysis& a) {
                // Copies every entry of beats; unlike tempo below, it does not consult
                // hasBeatGrid.
                const auto& beats = a.result().beats;
                py::array_t<double> out((py::ssize_t) beats.size());
                for (size_t i = 0; i < beats.size(); ++i)
                    out.mutable_at((py::ssize_t) i) = beats[i].seconds;
                return out;
            },
            "Beat times in seconds, ascending; empty without beat tracking.")
        .def_property_readonly(
            "beat_positions",
            [](const PythonAnalysis& a) {
                const auto& beats = a.result().beats;
                py::array_t<int> out((py::ssize_t) beats.size());
                for (size_t i = 0; i < beats.size(); ++i)
                    out.mutable_at((py::ssize_t) i) = beats[i].positionInBar;
                return out;
            },
            "Each beat's position in its bar, 1 on the downbeat; 0 when the meter is unknown.")
        .def_property_readonly("downbeats",
                               [](const PythonAnalysis& a) {
                                   // Keeps the beats at position 1. When the meter is unknown
                                   // every position is 0, so the array is empty.
                                   std::vector<double> times;
                                   for (const auto& b : a.result().beats)
                                       if (b.positionInBar == 1)
                                           times.push_back(b.seconds);
                                   py::array_t<double> out((py::ssize_t) times.size());
                                   std::copy(times.begin(), times.end(), out.mutable_data());
                                   return out;
                               })
        .def_property_readonly(
            "tempo",
            [](const PythonAnalysis& a) {
                // tempo and first_downbeat are None unless hasBeatGrid is set.
                return optionalNumber(a.result().hasBeatGrid, py::float_(a.result().tempoBpm));
            },
            "Beats per minute; None without beats.")
        .def_property_readonly(
            "tempo_curve",
            [](const PythonAnalysis& a) {
                const auto& beats = a.result().beats;
                py::array_t<float> out((py::ssize_t) beats.size());
                for (size_t i = 0; i < beats.size(); ++i)
                    out.mutable_at((py::ssize_t) i) = beats[i].tempoBpm;
                return out;
            },
            "The local tempo at each beat in BPM (one value per entry of beats): how the tempo "
            "drifts or changes through the song.")
        .def_property_readonly(
            "beats_per_bar",
            [](const PythonAnalysis& a) {
                // A grid whose beatsPerBar is 0 still gives None.
                return optionalNumber(a.result().hasBeatGrid && a.result().beatsPerBar > 0,
                                      py::int_(a.result().beatsPerBar));
            },
            "The meter's beats per bar; None when unknown.")
        .def_property_readonly(
            "first_downbeat",
            [](const PythonAnalysis& a) {
                return optionalNumber(a.result().hasBeatGrid, py::int_(a.result().firstDownbeat));
            },
            "Index into beats of the first downbeat; None without beats.")
        .def_property_readonly(
            "tuning", [](const PythonAnalysis& a) { return a.result().tuningFrequencyHz; },
            "Tuning frequency of A in Hz.")
        .def_property_readonly("versions",
                               [](const PythonAnalysis& a) {
                                   py::dict d;
                                   d["chord_engine"] = a.result().chordEngineVersion;
                                   d["beat_engine"] = a.result().beatEngineVersion;
                                   return d;
                               })
        .def_property_readonly("sample_rate", [](const PythonAnalysis& a) { return a.result().sampleRate; })
        .def_property_readonly("channels", [](const PythonAnalysis& a) { return a.result().numChannels; })
        .def_property_readonly("duration", [](const PythonAnalysis& a) { return a.result().durationSeconds; })
        .def_property_readonly(
            "source",
            [](const PythonAnalysis& a) {
                // An empty source means samples were analysed, and gives None.
                return a.source().empty() ? py::object(py::none()) : py::object(py::str(a.source()));
            },
            "The path analysed, as given; None for samples.")
        .def_property_readonly("settings", &settingsDict,
                               "Every setting the result was made with, the beat engine variant among them.")
        .def_property_readonly(
            "warnings", [](const PythonAnalysis& a) { return a.warnings(); },
            "Problems that did not stop the analysis, '; ' between them.")
        .def_property_readonly(
            "data_chunk", [](const PythonAnalysis& a) { return py::bytes(a.dataChunk()); },
            "The analysis as bytes: Analysis(data_chunk) decodes it again without the audio.")
        .def("redecode", &redecode, py::kw_only(), py::arg("dictionary") = py::none(),
             py::arg("bass_weight") = py::none(), py::arg("key") = py::none(), py::arg("key_weight") = py::none(),
             py::arg("merge") = py::none(), py::arg("context") = py::none(),
             "A new Analysis of the same audio decoded with other settings; settings left out stay.")
        .def("to_lab", &PythonAnalysis::toLab, "start<TAB>end<TAB>label lines, as lumo-analyze writes them.")
        .def(
            "to_chordpro", [](const PythonAnalysis& a, int transpose) { return a.toChart(false, transpose); },
            py::arg("transpose") = 0,
            "The chord chart by bars as ChordPro (.cho), moved by `transpose` semitones; at 0 as "
            "lumo-analyze --format chordpro writes it.")
        .def(
            "to_musicxml", [](const PythonAnalysis& a, int transpose) { return a.toChart(true, transpose); },
            py::arg("transpose") = 0,
            "The chord chart as MusicXML (chord symbols in measures), moved by `transpose` semitones.")
        .def("to_json", &PythonAnalysis::toJson, py::arg("compact") = false,
             "JSON as lumo-analyze --format json writes it; one line (jsonl) when compact.")
        .def(py::pickle([](const PythonAnalysis& a) { return py::make_tuple(py::bytes(a.dataChunk())); },
                        [](const py::tuple& state) {
                            // The pickle state is a one-item tuple holding data_chunk. Unpickling
                            // decodes it with every keyword None, so the stored settings are used
                            // as they are.
                            const py::object none = py::none();
                            return fromDataChunk(state[0].cast<py::bytes>(), none, none, none, none, none, none);
                        }))
        .def("__repr__", [](const PythonAnalysis& a) {
            const auto& r = a.result();
            char text[160];
            // The quoted source is a temporary std::string that lives until the end of the full
            // expression, so its c_str stays valid through snprintf. Text longer than the 160-byte
            // buffer, as with a long path, is cut.
            std::snprintf(text, sizeof(text), "<lumo.Analysis %s: %.1f s, %zu chords, %zu beats>",
                          a.source().empty() ? "of samples" : ("'" + a.source() + "'").c_str(), r.durationSeconds,
                          r.chords.size(), r.beats.size());
            return std::string(text);
        });

    // Both module functions declare every argument without a default, so a caller must pass all of
    // them.
    m.def("analyze_file", &analyseFile, py::arg("path"), py::arg("absolute_path"), py::arg("beats"),
          py::arg("beat_engine"), py::arg("dictionary"), py::arg("bass_weight"), py::arg("key"), py::arg("key_weight"),
          py::arg("merge"), py::arg("context"));
    m.def("analyze_samples", &analyseSamples, py::arg("samples"), py::arg("sample_rate"), py::arg("beats"),
          py::arg("beat_engine"), py::arg("dictionary"), py::arg("bass_weight"), py::arg("key"), py::arg("key_weight"),
          py::arg("merge"), py::arg("context"));
}
