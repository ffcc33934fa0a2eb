// Terrain without lightmap: the ground texture in 1200-unit tiles, its colour detail twin in
// 72-unit tiles, the far detail, times the vertex shade (255 = full light).
//
// The twin's mips carry an alpha ramp from 0 at full size to 1 at the smallest level: close to
// the eye (sharp mips) the twin shows, far away (small mips) only the ground, so the twin's
// short tiles never show as a pattern in the distance.
include "common.fxh"

sampler2D GroundMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D GroundDetail = tex2
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D FarDetailMap = tex3
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end

code
// The terrain's texture coordinates from the world position.
void TerrainCoordinates(vec4 world, out vec2 ground, out vec2 detail, out vec2 far) {
    ground = (WorldToUV * world).xy;
    detail = (WorldToDetailUV * world).xy;
    far = ground * TerrainFarDetailScale;
}
vec3 TerrainColour(vec2 ground, vec2 detail, vec2 far) {
    vec3 c = texture(GroundMap, ground).rgb;
    vec4 d = texture(GroundDetail, detail);
    c = mix(c, d.rgb, (1.0 - d.a) * 0.7);
    return clamp(c * DetailFactor(texture(FarDetailMap, far).rgb), 0.0, 1.0);
}
end

vertex TerrainVS
out vec2 vGround;
out vec2 vDetail;
out vec2 vFar;
out vec3 vShade;
void main() {
    vec4 world = World * inPosition;
    gl_Position = WorldViewProj * inPosition;
    TerrainCoordinates(world, vGround, vDetail, vFar);
    vShade = inColor.rgb;
}
end

fragment TerrainPS
in vec2 vGround;
in vec2 vDetail;
in vec2 vFar;
in vec3 vShade;
void main() {
    FragColor = vec4(clamp(TerrainColour(vGround, vDetail, vFar) * vShade, 0.0, 1.0), 1.0);
}
end

technique Shaded
    pass P0
        VertexShader = TerrainVS
        PixelShader = TerrainPS
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZWriteEnable = true
        ZFunc = LessEqual
        CullMode = CCW
        AlphaBlendEnable = false
        AlphaTestEnable = false
end
