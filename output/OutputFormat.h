#pragma once

// The forms a result is written in (ResultWriter, ChartWriter).
enum class OutputFormat
{
    lab,
    json,
    csv,
    jsonl,
    chordpro,
    musicxml
};
