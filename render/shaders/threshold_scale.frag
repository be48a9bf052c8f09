uniform sampler2D baseMap;
// The reference, laid with its top-left texel on the picture's, and what is
// drawn of the two (CompareMode: 0 the picture, 1 the reference, 2 a wipe
// at texel column wipeColumn, 3 their difference, 4 its absolute value,
// 5 the relative one). The wipe's line lies at x = wipeX of the pane, in
// its pixels: pixels are told apart by where they are, exactly, not by the
// interpolated texture coordinate, which a rasteriser gets a little wrong.
// Where the reference does not reach, nothing is compared: such texels
// are drawn black.
uniform sampler2D referenceMap;
uniform float compareMode;
uniform float wipeX;
uniform float referenceWidth;
uniform float referenceHeight;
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

// Away from zoom 1 (blended 1.0) the four texels nearest the pixel are
// blended here, the texture's size in texels given, from nearest samples.
uniform float blended;
uniform float textureWidth;
uniform float textureHeight;

varying vec2 Texcoord;

// What a texel's component is drawn as: NaN as 0, +infinity as the largest
// half (as any larger value was clamped to it), -infinity as 0. GL leaves
// the framebuffer code of a NaN undefined, so it never gets there; and
// since a blend of a NaN is NaN whatever its weight, each texel is mended
// before it is blended, and reaches its neighbours only as a 0 would. Only
// ordered comparisons, false for NaN, tell them apart: GLSL 1.10 has no isnan.
float shownComponent( float v )
{
    return v > 65504.0 ? 65504.0 : ( v >= -65504.0 ? v : 0.0 );
}

vec4 shownTexel( sampler2D map, vec2 at )
{
    vec4 t = texture2D( map, at );
    return vec4( shownComponent( t.r ), shownComponent( t.g ), shownComponent( t.b ), shownComponent( t.a ) );
}

// Bilinear, as the texture unit would blend, with texels beyond the edges
// taken from the edge.
vec4 sampledColor( sampler2D map, vec2 at, vec2 size )
{
    if ( blended < 0.5 )
        return shownTexel( map, at );
    vec2 p = at * size - 0.5;
    vec2 first = floor( p );
    vec2 f = p - first;
    vec2 lo = ( first + 0.5 ) / size;
    vec2 hi = ( first + 1.5 ) / size;
    vec4 top = mix( shownTexel( map, lo ), shownTexel( map, vec2( hi.x, lo.y ) ), f.x );
    vec4 bottom = mix( shownTexel( map, vec2( lo.x, hi.y ) ), shownTexel( map, hi ), f.x );
    return mix( top, bottom, f.y );
}

vec4 comparedColor( void )
{
    vec2 pictureSize = vec2( textureWidth, textureHeight );
    vec4 a = sampledColor( baseMap, Texcoord, pictureSize );
    if ( compareMode < 0.5 )
        return a;
    vec2 texel = Texcoord * pictureSize;
    if ( compareMode > 1.5 && compareMode < 2.5 && gl_FragCoord.x < wipeX )
        return a;
    vec2 referenceSize = vec2( referenceWidth, referenceHeight );
    if ( texel.x >= referenceSize.x || texel.y >= referenceSize.y )
        return vec4( 0.0, 0.0, 0.0, 1.0 );
    vec4 b = sampledColor( referenceMap, texel / referenceSize, referenceSize );
    if ( compareMode < 2.5 )
        return b;
    if ( compareMode < 3.5 )
        return 0.5 + ( a - b );
    if ( compareMode < 4.5 )
        return abs( a - b );
    return abs( a - b ) / ( abs( b ) + 0.01 );
}

float srgbEncoded( float v )
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * pow( v, 1.0 / 2.4 ) - 0.055;
}

void main( void )
{
    vec4 baseColor = comparedColor();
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
