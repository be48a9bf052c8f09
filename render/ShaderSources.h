#pragma once

// The threshold-scale program's sources, compiled into the program from
// shaders/threshold_scale.vert and .frag.
extern const char *const kThresholdScaleVertexShader;
extern const char *const kThresholdScaleFragmentShader;

struct ShaderSources {
    const char *vertex = kThresholdScaleVertexShader;
    const char *fragment = kThresholdScaleFragmentShader;
};
