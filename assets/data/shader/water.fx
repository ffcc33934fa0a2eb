// Water: the 2-D environment picture at the reflection of the eye ray, transparent by the
// vertex alpha times WaterAlpha. No depth write.
include "common.fxh"

sampler2D EnvPicture = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Mirror
    AddressV = Mirror
end

vertex WaterVS
out vec3 vReflect;
out vec4 vColour;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vReflect = Reflection(World * inPosition, inNormal);
    vColour = inColor;
}
end

fragment WaterPS
in vec3 vReflect;
in vec4 vColour;
void main() {
    vec3 sky = texture(EnvPicture, EnvPictureUV(vReflect)).rgb;
    FragColor = vec4(sky * vColour.rgb, clamp(vColour.a * WaterAlpha, 0.0, 1.0));
}
end

technique Reflecting
    pass P0
        VertexShader = WaterVS
        PixelShader = WaterPS
        ZWriteEnable = false
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZFunc = LessEqual
        CullMode = CCW
        AlphaTestEnable = false
end
