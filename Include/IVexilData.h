// One frame as the object interfaces hand it out: a map of its properties, and an object that points at its bytes.
#pragma once

#include "Fundo/Types.h"
#include "Vexil.h"

#include <map>

namespace Tovra::Vexil {

/// The library adds and overwrites keys and never removes one. Docs/Components.md lists the keys and their values.
using InfoMap = std::map<flex_string, long long>;

/// Points at the bytes of a frame and never owns them: the operation that hands it out says how long they live.
class VX_API IVexilData {
public:
    IVexilData();
    IVexilData(const IVexilData&);
    IVexilData& operator=(const IVexilData&);

protected:
    virtual ~IVexilData();

public:
    /// The whole frame, container header included.
    virtual const char* getBuffer() = 0;
    virtual unsigned int getLen() = 0;
    /// The elementary-stream payload: what a decoder takes.
    virtual const char* getStreamBuffer() = 0;
    virtual unsigned int getStreamLen() = 0;

    // Reserved slots.
    virtual bool rev_func6();
    virtual bool rev_func5();
    virtual bool rev_func4();
    virtual bool rev_func3();
    virtual bool rev_func2();
    virtual bool rev_func1();
};

class VX_API CVexilDataImpl : public IVexilData {
public:
    CVexilDataImpl();
    CVexilDataImpl(const CVexilDataImpl&);
    CVexilDataImpl& operator=(const CVexilDataImpl&);
    ~CVexilDataImpl() override;

    const char* getBuffer() override;
    unsigned int getLen() override;
    const char* getStreamBuffer() override;
    unsigned int getStreamLen() override;

    void setPointer(const char* pointer);
    void setLen(unsigned int len);
    void setBuffer(const char* pointer, unsigned int len);
    void setStreamPointer(const char* pointer);
    void setStreamLen(unsigned int len);
    void setStreamBuffer(const char* pointer, unsigned int len);

private:
    const char* m_frame = nullptr;
    unsigned int m_frameLength = 0;
    const char* m_stream = nullptr;
    unsigned int m_streamLength = 0;
};

} // namespace Tovra::Vexil
