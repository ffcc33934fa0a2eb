// Terrain, first pass of the lightmapped terrain: the terrain's colours unshaded (the
// lightmap pass multiplies the light in afterwards).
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
vec3 UnshadedTerrain(vec2 ground, vec2 detail, vec2 far) {
    vec3 c = texture(GroundMap, ground).rgb;
    vec4 d = texture(GroundDetail, detail);
    c = mix(c, d.rgb, d.a);
    return clamp(c * DetailFactor(texture(FarDetailMap, far).rgb), 0.0, 1.0);
}
end

vertex UnshadedVS
out vec2 vGround;
out vec2 vDetail;
out vec2 vFar;
void main() {
    vec4 world = World * inPosition;
    gl_Position = WorldViewProj * inPosition;
    vGround = (WorldToUV * world).xy;
    vDetail = (WorldToDetailUV * world).xy;
    vFar = vGround * TerrainFarDetailScale;
}
end

fragment UnshadedPS
in vec2 vGround;
in vec2 vDetail;
in vec2 vFar;
void main() {
    FragColor = vec4(UnshadedTerrain(vGround, vDetail, vFar), 1.0);
}
end

technique Unshaded
    pass P0
        VertexShader = UnshadedVS
        PixelShader = UnshadedPS
end
