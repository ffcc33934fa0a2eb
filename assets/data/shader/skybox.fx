// Sky: the sky texture unlit, behind everything: no depth test or write, no culling.
include "common.fxh"

sampler2D SkyMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Clamp
    AddressV = Clamp
end

vertex SkyVS
out vec2 vUV;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vUV = inTexCoord0;
}
end

fragment SkyPS
in vec2 vUV;
void main() {
    FragColor = vec4(texture(SkyMap, vUV).rgb * DiffuseColor.rgb, 1.0);
}
end

technique Unlit
    pass P0
        VertexShader = SkyVS
        PixelShader = SkyPS
        ZEnable = false
        ZWriteEnable = false
        CullMode = None
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        AlphaBlendEnable = false
        AlphaTestEnable = false
end
