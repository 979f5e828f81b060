/*
 * Keeps one X-macro row per GL function and expands that same list twice: into an enum that
 * numbers the slots, and into a struct with one typed function pointer per slot. Because both come
 * from the same rows, a slot number, its printable name and its pointer stay in step without
 * hand-kept indices. Symbol lookup is a separate step that turns a name into an untyped address,
 * with a replaceable resolver so tests can control which names exist. A pointer already stored in
 * a table does not change when the resolver is swapped, so a resolver has to be installed before
 * the table is filled.
 */
#pragma once
// The OpenGL ES back end's table of driver entry points. Every GL call of the engine goes
// through one of these pointers: a pointer stays null when the driver exports neither the name
// nor any of its fallbacks, so optional calls are gated on the capability flags, never on the
// pointer (with the desktop library linked, desktop-only names resolve inside ES contexts too).
// Included only by the back end's own sources: the GL headers stay out of engine headers.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GLES3/gl32.h>
// The extension header needs the core one first.
#include <GLES2/gl2ext.h>

// Desktop-only values the back end sends on desktop levels (the ES headers lack them).
#define ORVANE_GL_DESKTOP_CONSTANTS(X)                                                                                 \
    X(GL_ALPHA16, 0x803E)                                                                                              \
    X(GL_R16, 0x822A)                                                                                                  \
    X(GL_ALPHA8, 0x803C)                                                                                               \
    X(GL_COLOR_LOGIC_OP, 0x0BF2)                                                                                       \
    X(GL_DEPTH_CLAMP, 0x864F)                                                                                          \
    X(GL_LINE_SMOOTH, 0x0B20)                                                                                          \
    X(GL_MULTISAMPLE, 0x809D)                                                                                          \
    X(GL_POLYGON_OFFSET_LINE, 0x2A02)                                                                                  \
    X(GL_POLYGON_OFFSET_POINT, 0x2A01)                                                                                 \
    X(GL_POLYGON_SMOOTH, 0x0B41)                                                                                       \
    X(GL_PRIMITIVE_RESTART, 0x8F9D)                                                                                    \
    X(GL_SAMPLE_ALPHA_TO_ONE, 0x809F)                                                                                  \
    X(GL_TEXTURE_CUBE_MAP_SEAMLESS, 0x884F)                                                                            \
    X(GL_PROGRAM_POINT_SIZE, 0x8642)                                                                                   \
    X(GL_FRAMEBUFFER_SRGB, 0x8DB9)                                                                                     \
    X(GL_PARAMETER_BUFFER_ARB, 0x80EE)                                                                                 \
    X(GL_QUERY_BUFFER, 0x9192)                                                                                         \
    X(GL_LINE, 0x1B01)                                                                                                 \
    X(GL_FILL, 0x1B02)                                                                                                 \
    X(GL_TEXTURE_LOD_BIAS, 0x8501)                                                                                     \
    X(GL_STEREO, 0x0C33)                                                                                               \
    X(GL_BACK_LEFT, 0x0402)                                                                                            \
    X(GL_BACK_RIGHT, 0x0403)                                                                                           \
    X(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS, 0x8E70)                                                                       \
    X(GL_SCALED_RESOLVE_FASTEST_EXT, 0x90BA)                                                                           \
    X(GL_MAX_SAMPLES_IMG_VALUE, 0x9135)
// Pastes the prefix onto the listed name, so the row X(GL_ALPHA16, 0x803E) becomes constexpr
// GLenum ORVANE_GL_ALPHA16 = 0x803E. The prefix keeps the constant clear of any GL header that
// defines the plain name as a macro. The paste must act directly on the macro argument: an operand
// of ## is not macro-expanded first, so a name that some header does define still arrives as a
// name. Routed through one more helper macro, it would be replaced by its number and the paste
// would yield a token like ORVANE_0x803E.
#define ORVANE_GL_DESKTOP_CONSTANT(name, value) constexpr GLenum ORVANE_##name = value;
// There is no semicolon here because each expanded row brings its own. Constants at namespace
// scope declared constexpr have internal linkage, so several source files can include the header
// without duplicate symbols at link time. Listing a name twice is a redefinition error at compile
// time. To add a value, add a row to the list and use it with the ORVANE_ prefix; the list macro
// itself stays defined after this point, while the one-row helper is removed.
ORVANE_GL_DESKTOP_CONSTANTS(ORVANE_GL_DESKTOP_CONSTANT)
#undef ORVANE_GL_DESKTOP_CONSTANT

// X(name, return type, (parameters)): one slot per GL function the back end may call.
// Fallback forms (extension suffixes) load into the slot of the core name.
#define ORVANE_GLES_ENTRY_POINTS(X)                                                                                    \
    X(glActiveTexture, void, (GLenum texture))                                                                         \
    X(glAttachShader, void, (GLuint program, GLuint shader))                                                           \
    X(glBindAttribLocation, void, (GLuint program, GLuint index, const GLchar* name))                                  \
    X(glBindBuffer, void, (GLenum target, GLuint buffer))                                                              \
    X(glBindFramebuffer, void, (GLenum target, GLuint framebuffer))                                                    \
    X(glBindRenderbuffer, void, (GLenum target, GLuint renderbuffer))                                                  \
    X(glBindTexture, void, (GLenum target, GLuint texture))                                                            \
    X(glBlendEquation, void, (GLenum mode))                                                                            \
    X(glBlendEquationSeparate, void, (GLenum modeRGB, GLenum modeAlpha))                                               \
    X(glBlendFuncSeparate, void, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha))     \
    X(glBufferData, void, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                            \
    X(glBufferSubData, void, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))                      \
    X(glCheckFramebufferStatus, GLenum, (GLenum target))                                                               \
    X(glClear, void, (GLbitfield mask))                                                                                \
    X(glClearColor, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                                   \
    X(glClearDepthf, void, (GLfloat d))                                                                                \
    X(glClearStencil, void, (GLint s))                                                                                 \
    X(glColorMask, void, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                            \
    X(glCompileShader, void, (GLuint shader))                                                                          \
    X(glCompressedTexImage2D, void,                                                                                    \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,                 \
       GLsizei imageSize, const void* data))                                                                           \
    X(glCompressedTexSubImage2D, void,                                                                                 \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,         \
       GLsizei imageSize, const void* data))                                                                           \
    X(glCopyTexImage2D, void,                                                                                          \
      (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height,             \
       GLint border))                                                                                                  \
    X(glCopyTexSubImage2D, void,                                                                                       \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height))     \
    X(glCreateProgram, GLuint, (void))                                                                                 \
    X(glCreateShader, GLuint, (GLenum type))                                                                           \
    X(glCullFace, void, (GLenum mode))                                                                                 \
    X(glDeleteBuffers, void, (GLsizei n, const GLuint* buffers))                                                       \
    X(glDeleteFramebuffers, void, (GLsizei n, const GLuint* framebuffers))                                             \
    X(glDeleteProgram, void, (GLuint program))                                                                         \
    X(glDeleteRenderbuffers, void, (GLsizei n, const GLuint* renderbuffers))                                           \
    X(glDeleteShader, void, (GLuint shader))                                                                           \
    X(glDeleteTextures, void, (GLsizei n, const GLuint* textures))                                                     \
    X(glDepthFunc, void, (GLenum func))                                                                                \
    X(glDepthMask, void, (GLboolean flag))                                                                             \
    X(glDisable, void, (GLenum cap))                                                                                   \
    X(glDisableVertexAttribArray, void, (GLuint index))                                                                \
    X(glDrawArrays, void, (GLenum mode, GLint first, GLsizei count))                                                   \
    X(glDrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void* indices))                            \
    X(glIsEnabled, GLboolean, (GLenum cap))                                                                            \
    X(glEnable, void, (GLenum cap))                                                                                    \
    X(glEnableVertexAttribArray, void, (GLuint index))                                                                 \
    X(glFinish, void, (void))                                                                                          \
    X(glFlush, void, (void))                                                                                           \
    X(glFramebufferRenderbuffer, void,                                                                                 \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                              \
    X(glFramebufferTexture2D, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(glFrontFace, void, (GLenum mode))                                                                                \
    X(glGenBuffers, void, (GLsizei n, GLuint * buffers))                                                               \
    X(glGenerateMipmap, void, (GLenum target))                                                                         \
    X(glGenFramebuffers, void, (GLsizei n, GLuint * framebuffers))                                                     \
    X(glGenRenderbuffers, void, (GLsizei n, GLuint * renderbuffers))                                                   \
    X(glGenTextures, void, (GLsizei n, GLuint * textures))                                                             \
    X(glGetActiveAttrib, void,                                                                                         \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type, GLchar * name))   \
    X(glGetActiveUniform, void,                                                                                        \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type, GLchar * name))   \
    X(glGetAttribLocation, GLint, (GLuint program, const GLchar* name))                                                \
    X(glGetError, GLenum, (void))                                                                                      \
    X(glGetFramebufferAttachmentParameteriv, void, (GLenum target, GLenum attachment, GLenum pname, GLint * params))   \
    X(glGetIntegerv, void, (GLenum pname, GLint * data))                                                               \
    X(glGetProgramiv, void, (GLuint program, GLenum pname, GLint * params))                                            \
    X(glGetProgramInfoLog, void, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                \
    X(glValidateProgram, void, (GLuint program))                                                                       \
    X(glGetShaderiv, void, (GLuint shader, GLenum pname, GLint * params))                                              \
    X(glGetShaderSource, void, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * source))                    \
    X(glGetShaderInfoLog, void, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                  \
    X(glGetShaderPrecisionFormat, void, (GLenum shadertype, GLenum precisiontype, GLint * range, GLint * precision))   \
    X(glGetString, const GLubyte*, (GLenum name))                                                                      \
    X(glGetTexParameteriv, void, (GLenum target, GLenum pname, GLint * params))                                        \
    X(glGetUniformiv, void, (GLuint program, GLint location, GLint * params))                                          \
    X(glGetUniformLocation, GLint, (GLuint program, const GLchar* name))                                               \
    X(glGetVertexAttribfv, void, (GLuint index, GLenum pname, GLfloat * params))                                       \
    X(glGetVertexAttribiv, void, (GLuint index, GLenum pname, GLint * params))                                         \
    X(glGetVertexAttribPointerv, void, (GLuint index, GLenum pname, void** pointer))                                   \
    X(glLinkProgram, void, (GLuint program))                                                                           \
    X(glPixelStorei, void, (GLenum pname, GLint param))                                                                \
    X(glPolygonOffset, void, (GLfloat factor, GLfloat units))                                                          \
    X(glReadPixels, void, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)) \
    X(glRenderbufferStorage, void, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height))              \
    X(glScissor, void, (GLint x, GLint y, GLsizei width, GLsizei height))                                              \
    X(glShaderSource, void, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))          \
    X(glStencilFunc, void, (GLenum func, GLint ref, GLuint mask))                                                      \
    X(glStencilFuncSeparate, void, (GLenum face, GLenum func, GLint ref, GLuint mask))                                 \
    X(glStencilMask, void, (GLuint mask))                                                                              \
    X(glStencilOp, void, (GLenum fail, GLenum zfail, GLenum zpass))                                                    \
    X(glStencilOpSeparate, void, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass))                            \
    X(glTexImage2D, void,                                                                                              \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format,   \
       GLenum type, const void* pixels))                                                                               \
    X(glTexParameterf, void, (GLenum target, GLenum pname, GLfloat param))                                             \
    X(glTexParameteri, void, (GLenum target, GLenum pname, GLint param))                                               \
    X(glTexParameteriv, void, (GLenum target, GLenum pname, const GLint* params))                                      \
    X(glTexSubImage2D, void,                                                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,         \
       GLenum type, const void* pixels))                                                                               \
    X(glUniform1fv, void, (GLint location, GLsizei count, const GLfloat* value))                                       \
    X(glUniform1i, void, (GLint location, GLint v0))                                                                   \
    X(glUniform1iv, void, (GLint location, GLsizei count, const GLint* value))                                         \
    X(glUniform2fv, void, (GLint location, GLsizei count, const GLfloat* value))                                       \
    X(glUniform2iv, void, (GLint location, GLsizei count, const GLint* value))                                         \
    X(glUniform3fv, void, (GLint location, GLsizei count, const GLfloat* value))                                       \
    X(glUniform3iv, void, (GLint location, GLsizei count, const GLint* value))                                         \
    X(glUniform4fv, void, (GLint location, GLsizei count, const GLfloat* value))                                       \
    X(glUniform4iv, void, (GLint location, GLsizei count, const GLint* value))                                         \
    X(glUniformMatrix3fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))            \
    X(glUniformMatrix4fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))            \
    X(glUseProgram, void, (GLuint program))                                                                            \
    X(glVertexAttrib4f, void, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                              \
    X(glVertexAttribPointer, void,                                                                                     \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer))              \
    X(glViewport, void, (GLint x, GLint y, GLsizei width, GLsizei height))                                             \
    X(glGenQueries, void, (GLsizei n, GLuint * ids))                                                                   \
    X(glDeleteQueries, void, (GLsizei n, const GLuint* ids))                                                           \
    X(glBeginQuery, void, (GLenum target, GLuint id))                                                                  \
    X(glEndQuery, void, (GLenum target))                                                                               \
    X(glGetQueryObjectuiv, void, (GLuint id, GLenum pname, GLuint * params))                                           \
    X(glBindVertexArray, void, (GLuint array))                                                                         \
    X(glIsVertexArray, GLboolean, (GLuint array))                                                                      \
    X(glDeleteVertexArrays, void, (GLsizei n, const GLuint* arrays))                                                   \
    X(glGenVertexArrays, void, (GLsizei n, GLuint * arrays))                                                           \
    X(glBeginTransformFeedback, void, (GLenum primitiveMode))                                                          \
    X(glEndTransformFeedback, void, (void))                                                                            \
    X(glTransformFeedbackVaryings, void,                                                                               \
      (GLuint program, GLsizei count, const GLchar* const* varyings, GLenum bufferMode))                               \
    X(glBindTransformFeedback, void, (GLenum target, GLuint id))                                                       \
    X(glDeleteTransformFeedbacks, void, (GLsizei n, const GLuint* ids))                                                \
    X(glGenTransformFeedbacks, void, (GLsizei n, GLuint * ids))                                                        \
    X(glTexImage3D, void,                                                                                              \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border,   \
       GLenum format, GLenum type, const void* pixels))                                                                \
    X(glTexSubImage3D, void,                                                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height,         \
       GLsizei depth, GLenum format, GLenum type, const void* pixels))                                                 \
    X(glTexStorage2D, void, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height))     \
    X(glTexStorage3D, void,                                                                                            \
      (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth))            \
    X(glBlitFramebuffer, void,                                                                                         \
      (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1,         \
       GLbitfield mask, GLenum filter))                                                                                \
    X(glRenderbufferStorageMultisample, void,                                                                          \
      (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height))                          \
    X(glGetStringi, const GLubyte*, (GLenum name, GLuint index))                                                       \
    X(glGetIntegeri_v, void, (GLenum target, GLuint index, GLint * data))                                              \
    X(glMapBufferRange, void*, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access))                 \
    X(glUnmapBuffer, GLboolean, (GLenum target))                                                                       \
    X(glFlushMappedBufferRange, void, (GLenum target, GLintptr offset, GLsizeiptr length))                             \
    X(glInvalidateFramebuffer, void, (GLenum target, GLsizei numAttachments, const GLenum* attachments))               \
    X(glDrawArraysInstanced, void, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount))                   \
    X(glDrawElementsInstanced, void,                                                                                   \
      (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instancecount))                           \
    X(glCopyBufferSubData, void,                                                                                       \
      (GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset, GLsizeiptr size))             \
    X(glDrawBuffers, void, (GLsizei n, const GLenum* bufs))                                                            \
    X(glReadBuffer, void, (GLenum src))                                                                                \
    X(glBindBufferBase, void, (GLenum target, GLuint index, GLuint buffer))                                            \
    X(glGetActiveUniformsiv, void,                                                                                     \
      (GLuint program, GLsizei uniformCount, const GLuint* uniformIndices, GLenum pname, GLint* params))               \
    X(glGetUniformBlockIndex, GLuint, (GLuint program, const GLchar* uniformBlockName))                                \
    X(glGetActiveUniformBlockiv, void, (GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint * params))       \
    X(glGetActiveUniformBlockName, void,                                                                               \
      (GLuint program, GLuint uniformBlockIndex, GLsizei bufSize, GLsizei * length, GLchar * uniformBlockName))        \
    X(glUniformBlockBinding, void, (GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding))             \
    X(glVertexAttribIPointer, void, (GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer))      \
    X(glGetProgramBinary, void,                                                                                        \
      (GLuint program, GLsizei bufSize, GLsizei * length, GLenum * binaryFormat, void* binary))                        \
    X(glProgramBinary, void, (GLuint program, GLenum binaryFormat, const void* binary, GLsizei length))                \
    X(glProgramParameteri, void, (GLuint program, GLenum pname, GLint value))                                          \
    X(glGenSamplers, void, (GLsizei count, GLuint * samplers))                                                         \
    X(glDeleteSamplers, void, (GLsizei count, const GLuint* samplers))                                                 \
    X(glBindSampler, void, (GLuint unit, GLuint sampler))                                                              \
    X(glSamplerParameteri, void, (GLuint sampler, GLenum pname, GLint param))                                          \
    X(glGetInternalformativ, void,                                                                                     \
      (GLenum target, GLenum internalformat, GLenum pname, GLsizei count, GLint * params))                             \
    X(glFenceSync, GLsync, (GLenum condition, GLbitfield flags))                                                       \
    X(glClientWaitSync, GLenum, (GLsync sync, GLbitfield flags, GLuint64 timeout))                                     \
    X(glDeleteSync, void, (GLsync sync))                                                                               \
    X(glProgramUniform1fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat* value))                \
    X(glProgramUniform1iv, void, (GLuint program, GLint location, GLsizei count, const GLint* value))                  \
    X(glProgramUniform1uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint* value))                \
    X(glProgramUniform2fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat* value))                \
    X(glProgramUniform2iv, void, (GLuint program, GLint location, GLsizei count, const GLint* value))                  \
    X(glProgramUniform2uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint* value))                \
    X(glProgramUniform3fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat* value))                \
    X(glProgramUniform3iv, void, (GLuint program, GLint location, GLsizei count, const GLint* value))                  \
    X(glProgramUniform3uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint* value))                \
    X(glProgramUniform4fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat* value))                \
    X(glProgramUniform4iv, void, (GLuint program, GLint location, GLsizei count, const GLint* value))                  \
    X(glProgramUniform4uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint* value))                \
    X(glProgramUniformMatrix2fv, void,                                                                                 \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix3fv, void,                                                                                 \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix4fv, void,                                                                                 \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix2x3fv, void,                                                                               \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix3x2fv, void,                                                                               \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix2x4fv, void,                                                                               \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix4x2fv, void,                                                                               \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix3x4fv, void,                                                                               \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glProgramUniformMatrix4x3fv, void,                                                                               \
      (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                      \
    X(glBindImageTexture, void,                                                                                        \
      (GLuint unit, GLuint texture, GLint level, GLboolean layered, GLint layer, GLenum access, GLenum format))        \
    X(glDispatchCompute, void, (GLuint num_groups_x, GLuint num_groups_y, GLuint num_groups_z))                        \
    X(glGetProgramInterfaceiv, void, (GLuint program, GLenum programInterface, GLenum pname, GLint * params))          \
    X(glGetProgramResourceName, void,                                                                                  \
      (GLuint program, GLenum programInterface, GLuint index, GLsizei bufSize, GLsizei * length, GLchar * name))       \
    X(glGetProgramResourceiv, void,                                                                                    \
      (GLuint program, GLenum programInterface, GLuint index, GLsizei propCount, const GLenum* props, GLsizei bufSize, \
       GLsizei* length, GLint* params))                                                                                \
    X(glDrawArraysIndirect, void, (GLenum mode, const void* indirect))                                                 \
    X(glMemoryBarrier, void, (GLbitfield barriers))                                                                    \
    X(glTexStorage2DMultisample, void,                                                                                 \
      (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height,                           \
       GLboolean fixedsamplelocations))                                                                                \
    X(glPatchParameteri, void, (GLenum pname, GLint value))                                                            \
    X(glPatchParameterfv, void, (GLenum pname, const GLfloat* values))                                                 \
    X(glQueryCounter, void, (GLuint id, GLenum target))                                                                \
    X(glGetQueryObjectui64v, void, (GLuint id, GLenum pname, GLuint64 * params))                                       \
    X(glDrawBuffer, void, (GLenum buf))                                                                                \
    X(glPolygonMode, void, (GLenum face, GLenum mode))                                                                 \
    X(glClearDepth, void, (double depth))                                                                              \
    X(glDrawElementsBaseVertex, void,                                                                                  \
      (GLenum mode, GLsizei count, GLenum type, const void* indices, GLint basevertex))                                \
    X(glDrawElementsInstancedBaseVertex, void,                                                                         \
      (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instancecount, GLint basevertex))         \
    X(glClearBufferData, void, (GLenum target, GLenum internalformat, GLenum format, GLenum type, const void* data))   \
    X(glClearBufferSubData, void,                                                                                      \
      (GLenum target, GLenum internalformat, GLintptr offset, GLsizeiptr size, GLenum format, GLenum type,             \
       const void* data))                                                                                              \
    X(glBufferStorage, void, (GLenum target, GLsizeiptr size, const void* data, GLbitfield flags))                     \
    X(glFramebufferTexture2DMultisample, void,                                                                         \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLsizei samples))              \
    X(glResolveMultisampleFramebufferAPPLE, void, (void))                                                              \
    X(glDebugMessageControl, void,                                                                                     \
      (GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint* ids, GLboolean enabled))              \
    X(glDebugMessageCallback, void, (GLDEBUGPROC callback, const void* userParam))                                     \
    X(glDebugMessageInsert, void,                                                                                      \
      (GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* buf))                     \
    X(glObjectLabel, void, (GLenum identifier, GLuint name, GLsizei length, const GLchar* label))                      \
    X(glGetObjectLabel, void, (GLenum identifier, GLuint name, GLsizei bufSize, GLsizei * length, GLchar * label))     \
    X(glPushDebugGroup, void, (GLenum source, GLuint id, GLsizei length, const GLchar* message))                       \
    X(glPopDebugGroup, void, (void))                                                                                   \
    X(glPushGroupMarkerEXT, void, (GLsizei length, const GLchar* marker))                                              \
    X(glPopGroupMarkerEXT, void, (void))                                                                               \
    X(glLabelObjectEXT, void, (GLenum type, GLuint object, GLsizei length, const GLchar* label))                       \
    X(glGetObjectLabelEXT, void, (GLenum type, GLuint object, GLsizei bufSize, GLsizei * length, GLchar * label))      \
    X(glMapBuffer, void*, (GLenum target, GLenum access))                                                              \
    X(glTexPageCommitment, void,                                                                                       \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height,         \
       GLsizei depth, GLboolean commit))                                                                               \
    X(glBlendBarrier, void, (void))

enum ApiFuncSlotGLES : int
{
// Uses just the name of a row and drops the return type and parameters, so X(glActiveTexture,
// void, (GLenum texture)) yields kGLSlot_glActiveTexture followed by a comma. The parameter list
// must keep its own parentheses in every row: they hide its inner commas from the preprocessor,
// and without them a function with two parameters would pass four macro arguments instead of
// three. The trailing comma in the expansion is what lets the count enumerator follow the last
// row.
#define ORVANE_GLES_SLOT_ENUM(name, ret, params) kGLSlot_##name,
    // No enumerator is given a value, so numbering starts at 0 and follows row order:
    // glActiveTexture is 0, glAttachShader is 1, glBindAttribLocation is 2. The enumerator placed
    // after the rows therefore equals the number of rows, and valid slots run from 0 to
    // kGLSlotCount - 1. Inserting or moving a row renumbers the ones after it, so refer to slots
    // by enumerator and don't store the raw numbers anywhere that outlives a build. The enum is
    // unscoped, so a slot converts to the plain int that GetApiFuncSlotName takes.
    ORVANE_GLES_ENTRY_POINTS(ORVANE_GLES_SLOT_ENUM)
#undef ORVANE_GLES_SLOT_ENUM
        kGLSlotCount
};

// The table itself: plain data that neither loads nor frees anything. A fresh instance has every
// pointer null, and calling through a null one is undefined behaviour, so it has to be filled
// before use. Members carry the exact GL names, which the headers also declare as ordinary
// functions. An unqualified glClear(mask) outside the struct therefore names the linked function,
// while a call through an instance uses the loaded pointer. Copying an instance copies the
// addresses, and later changes to one copy do not reach the other.
struct ApiFuncGLES
{
// The row for glActiveTexture becomes void(GL_APIENTRY* glActiveTexture)(GLenum texture) =
// nullptr. GL_APIENTRY carries the platform's calling convention; on 32-bit Windows it differs
// from the compiler's default, and leaving it out would corrupt the stack on a call. Resolved
// addresses arrive as void*, so the compiler cannot compare a row with the real function: return
// type and parameters must match the GL specification exactly. A function without parameters is
// written with (void), which still supplies the parentheses the declarator needs.
#define ORVANE_GLES_SLOT_MEMBER(name, ret, params) ret(GL_APIENTRY* name) params = nullptr;
    // Expands the same rows in the same order as the enum, so the member declared at position n
    // belongs to slot n: glAttachShader is the second member and slot 1. A new function needs just
    // one new row, which adds the slot and the pointer together, and a repeated row fails to
    // compile in both places. Rows may name functions that the ES headers do not declare, such as
    // glPolygonMode or glClearDepth, because the row spells out the whole signature. The types
    // used in it, such as GLsync or GLDEBUGPROC, must still come from the included headers.
    ORVANE_GLES_ENTRY_POINTS(ORVANE_GLES_SLOT_MEMBER)
#undef ORVANE_GLES_SLOT_MEMBER
};

// The names of the slots, in table order (for tests and diagnostics).
const char* GetApiFuncSlotName(int slot);

namespace gles
{
using ProcAddressResolver = void* (*)(const char* name);

// The symbol of that name in the program's own image, or null. Not eglGetProcAddress: it
// answers a callable stub for any name, which would make every fallback look present.
void* GetProcAddress(const char* name);
// What the loader calls: GetProcAddress, or the resolver a test installed.
void* GetProcAddress_core(const char* name);
// Tests only: resolve through `resolver` instead (null restores the image lookup).
void SetProcAddressResolverForTests(ProcAddressResolver resolver);
} // namespace gles
