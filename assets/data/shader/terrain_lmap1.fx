// Terrain, lightmap pass: multiplies what is drawn by the terrain lightmap (with its far
// detail), doubled by the blend (destination x source x 2). No depth write.
include "common.fxh"

sampler2D TerrainLightmap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Clamp
    AddressV = Clamp
end
sampler2D FarDetailMap = tex1
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end

vertex LightmapPassVS
out vec2 vLightUV;
out vec2 vFar;
void main() {
    vec4 world = World * inPosition;
    gl_Position = WorldViewProj * inPosition;
    vLightUV = (WorldToLMapUV * world).xy;
    vFar = (WorldToUV * world).xy * TerrainFarDetailScale;
}
end

fragment LightmapPassPS
in vec2 vLightUV;
in vec2 vFar;
void main() {
    vec3 light = texture(TerrainLightmap, vLightUV).rgb;
    FragColor = vec4(clamp(light * DetailFactor(texture(FarDetailMap, vFar).rgb), 0.0, 1.0), 1.0);
}
end

technique Multiply
    pass P0
        VertexShader = LightmapPassVS
        PixelShader = LightmapPassPS
        ZEnable = true
        ZWriteEnable = false
        ZFunc = LessEqual
        CullMode = CCW
        AlphaTestEnable = false
        AlphaBlendEnable = true
        SrcBlend = DestColor
        DestBlend = SrcColor
end
