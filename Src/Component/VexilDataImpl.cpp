/*
 * Carries one frame and one stretch of stream data as two separate pairs of pointer and length.
 * Nothing here copies, checks or frees the bytes, so whoever sets a pointer must keep its memory
 * alive while the object is read.
 */
#include "IVexilData.h"

namespace Tovra::Vexil {

CVexilDataImpl::CVexilDataImpl() = default;
// A copy points at the same bytes as its source.
CVexilDataImpl::CVexilDataImpl(const CVexilDataImpl&) = default;
CVexilDataImpl& CVexilDataImpl::operator=(const CVexilDataImpl&) = default;
CVexilDataImpl::~CVexilDataImpl() = default;

const char* CVexilDataImpl::getBuffer()
{
    return m_frame;
}

unsigned int CVexilDataImpl::getLen()
{
    return m_frameLength;
}

const char* CVexilDataImpl::getStreamBuffer()
{
    return m_stream;
}

unsigned int CVexilDataImpl::getStreamLen()
{
    return m_streamLength;
}

// Leaves the length as it was; setBuffer changes both.
void CVexilDataImpl::setPointer(const char* pointer)
{
    m_frame = pointer;
}

void CVexilDataImpl::setLen(unsigned int len)
{
    m_frameLength = len;
}

void CVexilDataImpl::setBuffer(const char* pointer, unsigned int len)
{
    setPointer(pointer);
    setLen(len);
}

void CVexilDataImpl::setStreamPointer(const char* pointer)
{
    m_stream = pointer;
}

void CVexilDataImpl::setStreamLen(unsigned int len)
{
    m_streamLength = len;
}

void CVexilDataImpl::setStreamBuffer(const char* pointer, unsigned int len)
{
    setStreamPointer(pointer);
    setStreamLen(len);
}

} // namespace Tovra::Vexil
