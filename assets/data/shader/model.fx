// Models: the diffuse texture (or the material's solid colour) times the detail textures,
// lit by the sun. Cut-out texels are alpha-tested; transparent colours blend.
include "common.fxh"

sampler2D DiffuseMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D NearDetailMap = tex2
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end
sampler2D FarDetailMap = tex3
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end

vertex ModelVS
out vec2 vUV;
out vec3 vLight;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vUV = inTexCoord0;
    vLight = SunLight(inNormal);
}
end

fragment ModelPS
in vec2 vUV;
in vec3 vLight;
void main() {
    vec4 texel = texture(DiffuseMap, vUV) * DiffuseColor;
    vec3 detail = DetailFactor(texture(NearDetailMap, vUV * NearDetailScale).rgb) *
                  DetailFactor(texture(FarDetailMap, vUV * FarDetailScale).rgb);
    FragColor = vec4(clamp(texel.rgb * detail, 0.0, 1.0) * vLight, texel.a);
}
end

technique Lit
    pass P0
        VertexShader = ModelVS
        PixelShader = ModelPS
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
