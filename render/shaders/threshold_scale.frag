uniform sampler2D baseMap;
uniform float threshold;
uniform float scale;

varying vec2 Texcoord;

void main( void )
{
    vec4 baseColor = texture2D( baseMap, Texcoord );
    vec3 w = step( threshold, baseColor.rgb );
    w *= ( scale - 1.0 );
    w += 1.0;
    baseColor.rgb *= w;
    gl_FragColor = baseColor;
}
