// Vertex-lit models (plants, trees, lamps at night, skinned meshes): texture times the baked
// vertex light, doubled.
include "common.fxh"

sampler2D DiffuseMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Wrap
    AddressV = Wrap
end

vertex VertexLitVS
out vec2 vUV;
out vec3 vLight;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vUV = inTexCoord0;
    vLight = inColor.rgb * 2.0;
}
end

fragment VertexLitPS
in vec2 vUV;
in vec3 vLight;
void main() {
    vec4 texel = texture(DiffuseMap, vUV) * DiffuseColor;
    FragColor = vec4(clamp(texel.rgb * vLight, 0.0, 1.0), texel.a);
}
end

technique VertexLit
    pass P0
        VertexShader = VertexLitVS
        PixelShader = VertexLitPS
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
