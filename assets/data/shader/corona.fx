// Light coronas and the sun flare: the glow texture times the vertex colour, its alpha folded
// into the colour, added to the frame. No depth.
include "common.fxh"

sampler2D GlowMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Clamp
    AddressV = Clamp
end

vertex CoronaVS
out vec2 vUV;
out vec4 vColour;
void main() {
    gl_Position = PixelToClip(inPositionT);
    vUV = inTexCoord0;
    vColour = inColor;
}
end

fragment CoronaPS
in vec2 vUV;
in vec4 vColour;
void main() {
    vec4 glow = texture(GlowMap, vUV);
    FragColor = vec4(glow.rgb * vColour.rgb * vColour.a, 1.0);
}
end

technique Additive
    pass P0
        VertexShader = CoronaVS
        PixelShader = CoronaPS
        ZEnable = false
        ZWriteEnable = false
        CullMode = None
        AlphaBlendEnable = true
        SrcBlend = One
        DestBlend = One
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZFunc = LessEqual
        AlphaTestEnable = false
end
