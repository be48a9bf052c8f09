/*
 * Collects the channel depths, buffering and identification strings of whichever GL context is
 * current on the calling thread. A context must be made current first, as nothing here checks for
 * one.
 */
#include "GlContextFacts.h"

#include <epoxy/gl.h>

namespace {
std::string glString(GLenum name)
{
    const auto *text = glGetString(name);
    // glGetString returns null on error, and a std::string must not be built from null.
    return text ? reinterpret_cast<const char *>(text) : "";
}
} // namespace

GlContextFacts readCurrentContextFacts()
{
    GlContextFacts facts;
    glGetIntegerv(GL_RED_BITS, &facts.redBits);
    glGetIntegerv(GL_GREEN_BITS, &facts.greenBits);
    glGetIntegerv(GL_BLUE_BITS, &facts.blueBits);
    glGetIntegerv(GL_ALPHA_BITS, &facts.alphaBits);
    glGetIntegerv(GL_DEPTH_BITS, &facts.depthBits);
    GLboolean doubleBuffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    facts.doubleBuffer = doubleBuffer == GL_TRUE;
    facts.vendor = glString(GL_VENDOR);
    facts.renderer = glString(GL_RENDERER);
    facts.version = glString(GL_VERSION);
    facts.shadingLanguage = glString(GL_SHADING_LANGUAGE_VERSION);
    return facts;
}
