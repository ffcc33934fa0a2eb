// Terrain without lightmap: the ground texture in 1200-unit tiles, its colour detail twin in
// 72-unit tiles faded in by the detail's alpha ramp, the far detail, times the vertex shade.
include "common.fxh"

sampler2D GroundMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
end
sampler2D GroundDetail = tex2
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
end
sampler2D FarDetailMap = tex3
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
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
    c = mix(c, d.rgb, d.a);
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
    vShade = inColor.rgb * 2.0;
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
end
