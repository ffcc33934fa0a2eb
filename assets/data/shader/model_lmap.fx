// Lightmapped models: texture times the lightmap sheet (second texture coordinates), doubled.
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

vertex LightmapVS
out vec2 vUV;
out vec2 vLightUV;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vUV = inTexCoord0;
    vLightUV = inTexCoord1;
}
end

fragment LightmapPS
in vec2 vUV;
in vec2 vLightUV;
void main() {
    vec4 texel = texture(DiffuseMap, vUV) * DiffuseColor;
    vec3 light = texture(LightMap, vLightUV).rgb * 2.0;
    FragColor = vec4(clamp(texel.rgb * light, 0.0, 1.0), texel.a);
}
end

technique Lightmapped
    pass P0
        VertexShader = LightmapVS
        PixelShader = LightmapPS
        AlphaTestEnable = true
        AlphaRef = 128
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
