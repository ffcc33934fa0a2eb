// Shared by every effect: the parameters the device sets (one value each, seen by all effects
// through the pool), the samplers' usual states, and helpers.
//
// Matrices are the device's row-vector matrices: M * v in GLSL transforms v as v x M.
// Baked light (lightmaps, vertex light) is stored at half strength and doubled when drawn.

param texture tex0
param texture tex1
param texture tex2
param texture tex3
param texture emap
param float WaterAlpha = 1
param float3 LightDir = 0, 0, 1
param float4 LightAmbient = 0.3, 0.3, 0.3, 0
param float4 LightDiffuse = 0.7, 0.7, 0.7, 0
param float3 EyePos
param float4x4 World
param float4x4 View
param float4x4 WorldView
param float4x4 WorldViewProj
param float4x4 Projection
param float4x4 WorldToUV
param float4x4 WorldToMaskUV
param float4x4 WorldToDetailUV
param float4x4 WorldToLMapUV
param float4 DiffuseColor = 1, 1, 1, 1
param float SimTime
param float2 NearDetailScale = 4, 4
param float2 FarDetailScale = 0.02, 0.02
param float2 TerrainFarDetailScale = 0.25, 0.25

code
// Sun light of a model normal: ambient plus diffuse from the light's direction of travel
// (view space), both from the time-of-day preset.
vec3 SunLight(vec3 normal) {
    vec3 n = (WorldView * vec4(normal, 0.0)).xyz;
    float len = length(n);
    float lightLen = length(LightDir);
    float d = (len > 0.0 && lightLen > 0.0) ? max(dot(n / len, -LightDir / lightLen), 0.0) : 0.0;
    return clamp(LightAmbient.rgb + LightDiffuse.rgb * d, 0.0, 1.0);
}

// A detail texel scales colour around grey: 128 leaves it, lighter brightens, darker darkens.
// An unset slot (the white stand-in) leaves the colour as it is.
vec3 DetailFactor(vec3 detail) {
    return all(greaterThanEqual(detail, vec3(0.999))) ? vec3(1.0) : detail * 2.0;
}

// The world-space reflection of the eye ray off a surface.
vec3 Reflection(vec4 worldPosition, vec3 normal) {
    vec3 n = normalize((World * vec4(normal, 0.0)).xyz + vec3(0.0, 1e-6, 0.0));
    vec3 eyeRay = worldPosition.xyz - EyePos;
    float len = length(eyeRay);
    return reflect(len > 0.0 ? eyeRay / len : vec3(0.0, 0.0, 1.0), n);
}

// Where a reflected direction looks into a 2-D environment picture (the sky seen from below).
vec2 EnvPictureUV(vec3 r) {
    return r.xz * 0.5 + 0.5;
}
end
