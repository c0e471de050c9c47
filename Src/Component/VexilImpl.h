/*
 * Declares the component object that owns one stream driver, built for the stream type given at
 * construction, and forwards the interface's operations to it.
 */
#pragma once

#include "Driver/StreamAnalyzer.h"
#include "IVexil.h"

namespace Tovra::Vexil {

/// The stream driver behind IVexil.
class CVexilImpl final : public IVexil {
public:
    explicit CVexilImpl(int streamType) : m_driver(streamType) {}

    // Requires an object made with new; it and its driver are gone when the call returns.
    void destroy() override { delete this; }
    Fundo::CVersion getVersion() override;

    bool put(const void* data, unsigned int len) override;
    bool get(InfoMap& info, Memory::TSharedPtr<IVexilData>& data) override;
    bool clearBuffer() override;
    bool setParam(const char* name, long long value) override;
    bool getParam(const char* name, long long& value) override;
    bool setExtInfo(const char* name, const void* data, unsigned int len) override;
    bool GetParseType(int* type) override;

private:
    CStreamAnalyzer m_driver;
};

} // namespace Tovra::Vexil
