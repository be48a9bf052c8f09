uniform sampler2D baseMap;
uniform float threshold;
uniform float scale;
// The display controls, after the threshold and scale, in this order:
// exposure as a factor (1.0 when off), the channel shown (0 all, 1 red,
// 2 green, 3 blue, 4 alpha, 5 luminance) and the transfer (0 none, 1 sRGB,
// 2 gamma 2.2). Each is skipped when off, so that the values reach the
// framebuffer exactly as the threshold and scale leave them.
uniform float exposureGain;
uniform float channel;
uniform float transfer;

varying vec2 Texcoord;

float srgbEncoded( float v )
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * pow( v, 1.0 / 2.4 ) - 0.055;
}

void main( void )
{
    vec4 baseColor = texture2D( baseMap, Texcoord );
    vec3 w = step( threshold, baseColor.rgb );
    w *= ( scale - 1.0 );
    w += 1.0;
    baseColor.rgb *= w;

    if ( exposureGain != 1.0 )
        baseColor.rgb *= exposureGain;
    if ( channel > 0.5 ) {
        float grey = channel < 1.5 ? baseColor.r
                   : channel < 2.5 ? baseColor.g
                   : channel < 3.5 ? baseColor.b
                   : channel < 4.5 ? baseColor.a
                   : dot( baseColor.rgb, vec3( 0.2126, 0.7152, 0.0722 ) );
        baseColor.rgb = vec3( grey );
    }
    if ( transfer > 1.5 )
        baseColor.rgb = pow( max( baseColor.rgb, 0.0 ), vec3( 1.0 / 2.2 ) );
    else if ( transfer > 0.5 )
        baseColor.rgb = vec3( srgbEncoded( baseColor.r ), srgbEncoded( baseColor.g ), srgbEncoded( baseColor.b ) );
    gl_FragColor = baseColor;
}
