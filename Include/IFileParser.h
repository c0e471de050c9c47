#pragma once

#include "Fundo/Component.h"
#include "IVexilData.h"

namespace Tovra::Vexil {

/// The file road as the component "FileParser".
class VX_API IFileParser : public Component::IUnknown {
public:
    /// Receives each frame on the worker thread, and at the end one call with no bytes and "process" 100, in which
    /// Fundo::getLastError gives the result of the parse. The arguments and the bytes are valid during the call only.
    /// It must not throw or destroy the component. False is the negative result of a VX_FRAME_CALLBACK.
    using FrameFunction = Fundo::TFunction2<bool, InfoMap&, IVexilData&>;

    class IFactory : public Component::IFactoryUnknown {
    public:
        virtual const char* getLocation() = 0;
        /// `streamType` is a name such as "KXAV" or "H264"; "UNKNOWN" and any other name detect the format.
        virtual IFileParser* create(const flex_string& streamType) = 0;
    };

    IFileParser();
    IFileParser(const IFileParser&);
    IFileParser& operator=(const IFileParser&);

protected:
    ~IFileParser() override;

public:
    /// Opens a local path or an xrs:// address.
    virtual bool open(const char* path);
    /// Stops the parse and waits for it: the frame function is not called after this returns.
    virtual bool close();
    /// Starts the worker, once for each open.
    virtual bool startParse(FrameFunction function);
    /// The progress in percent.
    virtual bool getProcess(unsigned int& process);
    /// Reads the frame whose "fileindex" `info` holds again, during the parse or after it. The bytes are valid until
    /// the next such read, or close.
    virtual bool getFrameDataByIndexInfo(InfoMap& info, Memory::TSharedPtr<IVexilData>& data);
    /// Writes the eight summary keys, which are 0 until the parse has ended.
    virtual bool getFileInfo(InfoMap& info);
    /// Copies the key "encryptkey_aes" or "encryptkey_aes256" for the next startParse. Other names are ignored.
    virtual bool setExtInfo(const char* name, const void* data, unsigned int len);
    /// The format's VX_PARSE_TYPE, detected now if need be; fails with kComponentTypeUnknown when it is not recognised.
    virtual bool GetParseType(int* type);

    // Reserved slots.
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
