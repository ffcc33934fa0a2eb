// Lightmapped environment-mapped models: the lightmapped model with the sky reflected in its
// glass texels.
include "common.fxh"

sampler2D DiffuseMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D LightMap = tex1
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Clamp
    AddressV = Clamp
end
samplerCube EnvCube = emap
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D EnvPicture = emap
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Mirror
    AddressV = Mirror
end

vertex EnvLightmapVS
out vec2 vUV;
out vec2 vLightUV;
out vec3 vReflect;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vUV = inTexCoord0;
    vLightUV = inTexCoord1;
    vReflect = Reflection(World * inPosition, inNormal);
}
end

fragment EnvLightmapPS
in vec2 vUV;
in vec2 vLightUV;
in vec3 vReflect;
void main() {
    vec4 texel = texture(DiffuseMap, vUV) * DiffuseColor;
    vec3 light = texture(LightMap, vLightUV).rgb * 2.0;
    vec3 env = tw_bound_EnvCube ? texture(EnvCube, vReflect).rgb
             : (tw_bound_EnvPicture ? texture(EnvPicture, EnvPictureUV(vReflect)).rgb : vec3(0.0));
    float glass = 1.0 - texel.a;
    FragColor = vec4(clamp(texel.rgb * light + env * glass, 0.0, 1.0), texel.a + glass * 0.25);
}
end

technique ReflectiveLightmapped
    pass P0
        VertexShader = EnvLightmapVS
        PixelShader = EnvLightmapPS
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
