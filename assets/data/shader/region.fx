// Regions (lawn, beds, patio): their texture in 36-unit tiles with the default near detail,
// blended over the terrain through the region's mask. No depth write.
include "common.fxh"

sampler2D RegionMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D RegionMask = tex2
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Clamp
    AddressV = Clamp
end
sampler2D NearDetailMap = tex3
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end

vertex RegionVS
out vec2 vUV;
out vec2 vMaskUV;
out vec2 vDetailUV;
out vec3 vShade;
void main() {
    vec4 world = World * inPosition;
    gl_Position = WorldViewProj * inPosition;
    vUV = (WorldToUV * world).xy;
    vMaskUV = (WorldToMaskUV * world).xy;
    vDetailUV = (WorldToDetailUV * world).xy;
    vShade = inColor.rgb;
}
end

fragment RegionPS
in vec2 vUV;
in vec2 vMaskUV;
in vec2 vDetailUV;
in vec3 vShade;
void main() {
    vec3 c = texture(RegionMap, vUV).rgb * DetailFactor(texture(NearDetailMap, vDetailUV).rgb);
    FragColor = vec4(clamp(c * vShade, 0.0, 1.0), texture(RegionMask, vMaskUV).a);
}
end

technique Blended
    pass P0
        VertexShader = RegionVS
        PixelShader = RegionPS
        ZWriteEnable = false
        ZFunc = LessEqual
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        CullMode = CCW
        AlphaTestEnable = false
end
