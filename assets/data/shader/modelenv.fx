// Environment-mapped models (doors, windows): as the lit model, with the sky reflected in the
// glass texels (partly transparent), from a cube map or a 2-D environment picture.
include "common.fxh"

sampler2D DiffuseMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
samplerCube EnvCube = emap
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Clamp
    AddressV = Clamp
    AddressW = Clamp
end
sampler2D EnvPicture = emap
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Mirror
    AddressV = Mirror
end

vertex EnvVS
out vec2 vUV;
out vec3 vLight;
out vec3 vReflect;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vUV = inTexCoord0;
    vLight = SunLight(inNormal);
    vReflect = Reflection(World * inPosition, inNormal);
}
end

fragment EnvPS
in vec2 vUV;
in vec3 vLight;
in vec3 vReflect;
void main() {
    vec4 texel = texture(DiffuseMap, vUV) * DiffuseColor;
    vec3 env = tw_bound_EnvCube ? texture(EnvCube, vReflect).rgb
             : (tw_bound_EnvPicture ? texture(EnvPicture, EnvPictureUV(vReflect)).rgb : vec3(0.0));
    // Glass (partly transparent texels) shows the reflection; opaque texels do not.
    float glass = 1.0 - texel.a;
    FragColor = vec4(clamp(texel.rgb * vLight + env * glass, 0.0, 1.0), texel.a + glass * 0.25);
}
end

technique Reflective
    pass P0
        VertexShader = EnvVS
        PixelShader = EnvPS
        AlphaTestEnable = true
        AlphaRef = 32
        AlphaFunc = GreaterEqual
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZWriteEnable = true
        ZFunc = LessEqual
        CullMode = CCW
end
