// Terrain, first pass of the lightmapped terrain: the terrain's colours unshaded. The lightmap
// pass multiplies the light and the far detail in afterwards, over the regions as well, so the
// far detail is left out here (it would count twice on the terrain).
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

code
vec3 UnshadedTerrain(vec2 ground, vec2 detail) {
    vec3 c = texture(GroundMap, ground).rgb;
    vec4 d = texture(GroundDetail, detail);
    // Close to the eye the detail twin shows; its mips' alpha ramp fades it out with distance.
    return mix(c, d.rgb, (1.0 - d.a) * 0.7);
}
end

vertex UnshadedVS
out vec2 vGround;
out vec2 vDetail;
void main() {
    vec4 world = World * inPosition;
    gl_Position = WorldViewProj * inPosition;
    vGround = (WorldToUV * world).xy;
    vDetail = (WorldToDetailUV * world).xy;
}
end

fragment UnshadedPS
in vec2 vGround;
in vec2 vDetail;
void main() {
    FragColor = vec4(UnshadedTerrain(vGround, vDetail), 1.0);
}
end

technique Unshaded
    pass P0
        VertexShader = UnshadedVS
        PixelShader = UnshadedPS
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZWriteEnable = true
        ZFunc = LessEqual
        CullMode = CCW
        AlphaBlendEnable = false
        AlphaTestEnable = false
end
