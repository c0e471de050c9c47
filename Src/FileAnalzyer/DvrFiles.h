#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/Company/DaliStream.h"
#include "StreamAnalzyer/Company/DvrStream.h"
#include "StreamAnalzyer/Company/HengYiStream.h"
#include "StreamAnalzyer/Company/HuangHeStream.h"
#include "StreamAnalzyer/Company/LangChiStream.h"
#include "StreamAnalzyer/Company/LvffStream.h"
#include "StreamAnalzyer/Company/MdvrxStream.h"
#include "StreamAnalzyer/Company/Pu8000Stream.h"
#include "StreamAnalzyer/Company/SanliStream.h"
#include "StreamAnalzyer/Company/TdwyStream.h"
#include "StreamAnalzyer/Company/ZwsjStream.h"

namespace Tovra::Vexil {

using CDaliFile = CStreamFile<CDaliStream>;
using CDvrFile = CStreamFile<CDvrStream>;
using CHengYiFile = CStreamFile<CHengYiStream>;
using CHuangHeFile = CStreamFile<CHuangHeStream>;
using CLangChiFile = CStreamFile<CLangChiStream>;
using CLvffFile = CStreamFile<CLvffStream>;
using CMdvrxFile = CStreamFile<CMdvrxStream>;
using CPu8000File = CStreamFile<CPu8000Stream>;
using CSanliFile = CStreamFile<CSanliStream>;
using CTdwyFile = CStreamFile<CTdwyStream>;
using CZwsjFile = CStreamFile<CZwsjStream>;

} // namespace Tovra::Vexil
