/*
 * Copies an atom sequence and appends a beat property to the position objects that lack one but
 * carry enough to derive it. complete goes over the host's events twice: once to see whether
 * anything is missing and how many bytes the copy takes, once to write it. Both passes ask
 * missingQuarterNotes, which reads its inputs through number, so they agree on which events grow.
 * The host's sequence is only read; the result lies in the member buffer and is overwritten by the
 * next completed copy.
 */
#include "plugin/lv2/PositionCompletion.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstring>

namespace tidewell::lv2
{
namespace
{
constexpr double quarterNotesPerWholeNote = 4.0;
constexpr double secondsPerMinute = 60.0;

/** The property a completed position gains: time:beat as a double. */
struct BeatProperty
{
    LV2_Atom_Property_Body head;
    double quarterNotes;
};

// The struct is copied as raw bytes, so it may hold no hidden padding: 16 bytes of head and 8 of
// value make 24, a multiple of 8 that keeps whatever follows aligned.
static_assert (sizeof (BeatProperty) == sizeof (LV2_Atom_Property_Body) + sizeof (double) && sizeof (BeatProperty) % 8 == 0);

bool isFinitePositive (double value) noexcept { return std::isfinite (value) && value > 0.0; }
} // namespace

// The capacity is rounded up to whole 64-bit words: 100 bytes become (100 + 7) / 8 = 13 words, or
// 104 bytes. The URIs are mapped once here, so that complete has only integers to compare.
PositionCompletion::PositionCompletion (const LV2_URID_Map& map, double sampleRateHz, std::size_t capacityBytes)
    : sampleRate (sampleRateHz), buffer ((capacityBytes + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t))
{
    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };
    atomSequence = urid (LV2_ATOM__Sequence);
    atomObject = urid (LV2_ATOM__Object);
    atomBlank = urid (LV2_ATOM__Blank);
    atomInt = urid (LV2_ATOM__Int);
    atomLong = urid (LV2_ATOM__Long);
    atomFloat = urid (LV2_ATOM__Float);
    atomDouble = urid (LV2_ATOM__Double);
    timePosition = urid (LV2_TIME__Position);
    timeBeat = urid (LV2_TIME__beat);
    timeBar = urid (LV2_TIME__bar);
    timeBarBeat = urid (LV2_TIME__barBeat);
    timeBeatsPerBar = urid (LV2_TIME__beatsPerBar);
    timeBeatUnit = urid (LV2_TIME__beatUnit);
    timeFrame = urid (LV2_TIME__frame);
    timeBeatsPerMinute = urid (LV2_TIME__beatsPerMinute);
}

bool PositionCompletion::isPosition (const LV2_Atom& atom) const noexcept
{
    // The size is tested before otype is read, since a smaller atom would end before that field.
    return (atom.type == atomObject || atom.type == atomBlank) && atom.size >= sizeof (LV2_Atom_Object_Body)
        && reinterpret_cast<const LV2_Atom_Object&> (atom).body.otype == timePosition;
}

std::optional<double> PositionCompletion::number (const LV2_Atom* atom) const noexcept
{
    if (atom == nullptr)
        return std::nullopt;

    const auto* body = LV2_ATOM_BODY_CONST (atom);

    // The unnamed argument only selects the type to read.
    const auto read = [body]<typename Value> (Value) {
        Value value {};
        std::memcpy (&value, body, sizeof (value));
        return static_cast<double> (value);
    };

    std::optional<double> value;

    if (atom->type == atomInt && atom->size >= sizeof (std::int32_t))
        value = read (std::int32_t {});
    else if (atom->type == atomLong && atom->size >= sizeof (std::int64_t))
        value = read (std::int64_t {});
    else if (atom->type == atomFloat && atom->size >= sizeof (float))
        value = read (float {});
    else if (atom->type == atomDouble && atom->size >= sizeof (double))
        value = read (double {});

    // An infinite or NaN value counts as absent, so it cannot reach the sums in
    // missingQuarterNotes.
    if (value && ! std::isfinite (*value))
        return std::nullopt;

    return value;
}

std::optional<double> PositionCompletion::missingQuarterNotes (const LV2_Atom_Object& position) const noexcept
{
    // These must start as null: the lookup fills in only the properties it finds, and its argument
    // list ends at the 0 key.
    const LV2_Atom *beat = nullptr, *bar = nullptr, *barBeat = nullptr, *beatsPerBar = nullptr, *beatUnit = nullptr;
    const LV2_Atom *frame = nullptr, *beatsPerMinute = nullptr;
    lv2_atom_object_get (&position, timeBeat, &beat, timeBar, &bar, timeBarBeat, &barBeat, timeBeatsPerBar, &beatsPerBar, timeBeatUnit, &beatUnit,
                         timeFrame, &frame, timeBeatsPerMinute, &beatsPerMinute, 0);

    if (beat != nullptr)
        return std::nullopt;

    // Bars and beats count from zero; a beat is a 1/beatUnit note.
    const auto bars = number (bar), beatInBar = number (barBeat), perBar = number (beatsPerBar), unit = number (beatUnit);

    // With bar 2, beat 1.5 in the bar and a 6/8 metre, this gives (2 * 6 + 1.5) * 4 / 8 = 6.75
    // quarter notes. The unit is a divisor, so zero must not get through.
    if (bars && beatInBar && perBar && unit && isFinitePositive (*perBar) && isFinitePositive (*unit))
        return (*bars * *perBar + *beatInBar) * quarterNotesPerWholeNote / *unit;

    const auto frames = number (frame), bpm = number (beatsPerMinute);

    // This assumes one tempo since frame 0: frame 96000 at 48000 Hz and 120 bpm gives 2 s * 120 /
    // 60 = 4 quarter notes.
    if (frames && bpm && isFinitePositive (*bpm) && isFinitePositive (sampleRate))
        return *frames / sampleRate * *bpm / secondsPerMinute;

    return std::nullopt;
}

const LV2_Atom_Sequence* PositionCompletion::complete (const LV2_Atom_Sequence* host) noexcept
{
    if (host == nullptr || host->atom.type != atomSequence || host->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return host;

    auto neededBytes = sizeof (LV2_Atom) + static_cast<std::size_t> (host->atom.size);
    auto anyMissing = false;

    LV2_ATOM_SEQUENCE_FOREACH (host, event)
    {
        if (isPosition (event->body) && missingQuarterNotes (reinterpret_cast<const LV2_Atom_Object&> (event->body)))
        {
            anyMissing = true;
            neededBytes += sizeof (BeatProperty);
        }
    }

    // The size is settled before the first byte is written, so the host gets either a whole copy
    // or its own sequence, never a partly filled one.
    if (! anyMissing || neededBytes > buffer.size() * sizeof (std::uint64_t))
        return host;

    auto* out = reinterpret_cast<std::uint8_t*> (buffer.data());
    auto* completed = reinterpret_cast<LV2_Atom_Sequence*> (out);
    completed->atom = host->atom;
    completed->body = host->body;
    auto offset = sizeof (LV2_Atom_Sequence);

    LV2_ATOM_SEQUENCE_FOREACH (host, event)
    {
        const auto eventBytes = sizeof (LV2_Atom_Event) + static_cast<std::size_t> (event->body.size);
        auto* copy = reinterpret_cast<LV2_Atom_Event*> (out + offset);
        std::memcpy (copy, event, eventBytes);

        if (isPosition (event->body))
        {
            if (const auto quarterNotes = missingQuarterNotes (reinterpret_cast<const LV2_Atom_Object&> (event->body)))
            {
                // Properties follow one another padded to 8 bytes; the new one goes last.
                const auto paddedBody = lv2_atom_pad_size (event->body.size);
                // With a body of 60 bytes, 4 zero bytes follow it, the property starts at body
                // offset 64, and the size set below becomes 64 + 24 = 88.
                std::memset (out + offset + eventBytes, 0, paddedBody - event->body.size);
                const BeatProperty property { { timeBeat, 0, { sizeof (double), atomDouble } }, *quarterNotes };
                std::memcpy (out + offset + sizeof (LV2_Atom_Event) + paddedBody, &property, sizeof (property));
                copy->body.size = paddedBody + static_cast<std::uint32_t> (sizeof (property));
            }
        }

        // The size is taken from the copy, not from the host's event, because it may just have
        // grown.
        const auto copiedBytes = sizeof (LV2_Atom_Event) + static_cast<std::size_t> (copy->body.size);
        std::memset (out + offset + copiedBytes, 0, lv2_atom_pad_size (static_cast<std::uint32_t> (copiedBytes)) - copiedBytes);
        offset += lv2_atom_pad_size (static_cast<std::uint32_t> (copiedBytes));
    }

    // An atom's size leaves out its own header but includes the sequence body and the padded
    // events.
    completed->atom.size = static_cast<std::uint32_t> (offset - sizeof (LV2_Atom));
    return completed;
}
} // namespace tidewell::lv2
