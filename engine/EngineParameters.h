#pragma once

namespace tidewell
{
/** The host values the engine reads, filled once per host block by the processor: every
    knob as its plain 0..1 value, every toggle already turned into on or off. The engine maps
    them to its own units itself (ParameterSnapshot). The defaults are a fresh instance's; the
    host parameters take theirs from here. */
struct EngineParameters
{
    float lag = 0.45f;
    float scale = 1.0f;
    float level = 0.4f;
    float mix = 1.0f;
    float lowPass = 0.0f;
    float highPass = 1.0f;
    float output = 0.5f;
    float input = 0.5f;
    float attack = 0.33f;
    float release = 0.66f;
    float dePumpRelease = 1.0f;
    float envelopeLag = 0.25f;
    float stereoLink = 1.0f;
    float maxGain = 0.1f;
    float minGain = 1.0f;
    float depump = 0.0f;
    float threshold = 0.5f;
    float softKnee = 0.25f;
    float transEmph = 0.35f;
    float transThresh = 0.5f;
    float threshRes = 0.5f;
    float swellStartPoint = 0.5f;
    float swellStrength = 0.2f;

    bool hearDelta = false;
    bool modeFraction = true;
    bool modeConstant = false;
    bool modeDual = false;
    bool modeQuadratic = false;
    bool bypass = false;
    bool useBpm = true;
    bool auditionDetector = false;
};

/** A toggle counts as on when its value is not ±0 (the sign bit is ignored). */
constexpr bool isToggleOn (float value) noexcept { return value != 0.0f; }

/** Where the block starts in the host's timeline. */
struct HostPosition
{
    bool hasQuarterNotes = false;
    double quarterNotes = 0.0;
    /** Lets a block that is split into several engine blocks give each part its own position;
        0 when the host gives no tempo. */
    double quarterNotesPerSample = 0.0;
};
} // namespace tidewell
