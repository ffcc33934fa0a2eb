// Fountain water and waterfalls: the environment picture broken up by a mask and a texture
// scrolling with the simulation time, blended.
include "common.fxh"

sampler2D EnvPicture = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Mirror
    AddressV = Mirror
end
sampler2D BreakUpMask = tex2
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D BreakUpScroll = tex3
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end

vertex FountainVS
out vec3 vReflect;
out vec2 vUV;
out vec4 vColour;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vReflect = Reflection(World * inPosition, inNormal);
    vUV = inTexCoord0;
    vColour = inColor;
}
end

fragment FountainPS
in vec3 vReflect;
in vec2 vUV;
in vec4 vColour;
void main() {
    vec3 sky = texture(EnvPicture, EnvPictureUV(vReflect)).rgb;
    float mask = texture(BreakUpMask, vUV).a;
    vec4 scroll = texture(BreakUpScroll, vUV + vec2(0.0, -SimTime * 0.5));
    vec3 c = clamp(sky * vColour.rgb + scroll.rgb * 0.25, 0.0, 1.0);
    FragColor = vec4(c, clamp(mask * scroll.a * vColour.a * WaterAlpha, 0.0, 1.0));
}
end

technique Flowing
    pass P0
        VertexShader = FountainVS
        PixelShader = FountainPS
        ZWriteEnable = false
        CullMode = None
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZFunc = LessEqual
        AlphaTestEnable = false
end
