#pragma once

#include "Fundo/Component.h"
#include "IVexilData.h"

namespace Tovra::Vexil {

/// The stream road as the component "Vexil". One thread at a time uses it, except for setExtInfo.
class VX_API IVexil : public Component::IUnknown {
public:
    class IFactory : public Component::IFactoryUnknown {
    public:
        virtual const char* getLocation() = 0;
        /// `streamType` is a name such as "KXAV" or "H264"; "UNKNOWN" and any other name detect the format.
        virtual IVexil* create(const flex_string& streamType) = 0;
    };

    IVexil();
    IVexil(const IVexil&);
    IVexil& operator=(const IVexil&);

protected:
    ~IVexil() override;

public:
    /// Parses the next bytes, as VX_ParseData does: unfetched frames are dropped, new ones may point into `data`, and
    /// DECRYPTION WRITES INTO `data`. Until the format is recognised this fails with kComponentUnsupported: go on.
    virtual bool put(const void* data, unsigned int len);
    /// Takes the oldest finished frame; false, with nothing changed, when there is none. The bytes are valid until the
    /// next put or clearBuffer, or the component's end.
    virtual bool get(InfoMap& info, Memory::TSharedPtr<IVexilData>& data);
    /// Drops queued frames and unfinished input, as before a seek.
    virtual bool clearBuffer();
    /// The RTP and program-stream settings by name. getParam also answers "streamtype".
    virtual bool setParam(const char* name, long long value);
    virtual bool getParam(const char* name, long long& value);
    /// Copies the key "encryptkey_aes" or "encryptkey_aes256" for the next put. Any other name gives false.
    virtual bool setExtInfo(const char* name, const void* data, unsigned int len);
    /// The format's VX_PARSE_TYPE; fails with kComponentTypeUnknown until the format is known.
    virtual bool GetParseType(int* type);

    // Reserved slots.
    virtual bool rev_func24();
    virtual bool rev_func23();
    virtual bool rev_func22();
    virtual bool rev_func21();
    virtual bool rev_func20();
    virtual bool rev_func19();
    virtual bool rev_func18();
    virtual bool rev_func17();
    virtual bool rev_func16();
    virtual bool rev_func15();
    virtual bool rev_func14();
    virtual bool rev_func13();
    virtual bool rev_func12();
    virtual bool rev_func11();
    virtual bool rev_func10();
    virtual bool rev_func9();
    virtual bool rev_func8();
    virtual bool rev_func7();
    virtual bool rev_func6();
    virtual bool rev_func5();
    virtual bool rev_func4();
    virtual bool rev_func3();
    virtual bool rev_func2();
    virtual bool rev_func1();
};

} // namespace Tovra::Vexil
