// Screen images and text quads: the texture times the vertex colour, cut-outs alpha-tested and
// the rest blended by the vertex alpha (fading overlays). No depth.
include "common.fxh"

sampler2D ImageMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = None
    AddressU = Clamp
    AddressV = Clamp
end

vertex SpriteVS
out vec2 vUV;
out vec4 vColour;
void main() {
    gl_Position = PixelToClip(inPositionT);
    vUV = inTexCoord0;
    vColour = inColor;
}
end

fragment SpritePS
in vec2 vUV;
in vec4 vColour;
void main() {
    FragColor = texture(ImageMap, vUV) * vColour;
}
end

technique Overlay
    pass P0
        VertexShader = SpriteVS
        PixelShader = SpritePS
        ZEnable = false
        ZWriteEnable = false
        CullMode = None
        AlphaTestEnable = true
        AlphaRef = 1
        AlphaFunc = GreaterEqual
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZFunc = LessEqual
end
