// Golden bytes of the configuration tables.
#include "messages/Tests/SchemaTestSupport.h"

#include <cstdint>

#include "DataConfig.pb.h"

namespace
{
using namespace SchemaTest;

// Each row holds a test name, a built message, the expected bytes in hex and a flag. The flag is
// false in just the two rows that leave out a field the schema needs. Bytes follow field numbers,
// not the order of the setter calls.
const GoldenCase kTableCases[] = {
    // Configuration tables.
    {"AudioArray empty table", Make<DataConfig::AudioArray>([](auto&) {}), "", true},
    {"AudioArray one clip with float volume and delay",
     Make<DataConfig::AudioArray>(
         [](auto& m)
         {
             // The row is wrapped as field 1 (0A) with a length byte. Here 1E is 30: 11 for the
             // id, 3 for the name, 2 for the path, 5 for either float and 2 for either trailing
             // integer.
             auto* a = m.add_items();
             // A negative integer is sign-extended to 64 bits, so -1 takes ten varint bytes: nine
             // FF and a 01.
             a->set_clipid(-1);
             a->set_name("n");
             // Setting an empty string still marks the field present, so 1A 00 is written rather
             // than nothing.
             a->set_path("");
             // 1.0f is 3F800000, sent low byte first as 00 00 80 3F after tag 25 (field 4,
             // 32-bit).
             a->set_volume(1.0f);
             a->set_delay(0.5f);
             a->set_isloop(1);
             a->set_curmaxplaycount(2);
         }),
     "0A 1E 08 FF FF FF FF FF FF FF FF FF 01 12 01 6E 1A 00 25 00 00 80 3F 2D 00 00 00 3F 30 01 38 02", true},
    {"Audio row without its count is not initialised",
     Make<DataConfig::Audio>(
         [](auto& m)
         {
             m.set_clipid(1);
             m.set_name("n");
             m.set_path("p");
             // An explicit zero is written too, here as four zero bytes after tag 25.
             m.set_volume(0);
             m.set_delay(0);
             m.set_isloop(0);
         }),
     "08 01 12 01 6E 1A 01 70 25 00 00 00 00 2D 00 00 00 00 30 00", false},
    {"CommonConfig row with key only",
     Make<DataConfig::CommonConfigArray>([](auto& m) { m.add_items()->set_configkey("k"); }), "0A 03 0A 01 6B", true},
    {"CommonConfig row with values",
     Make<DataConfig::CommonConfig>(
         [](auto& m)
         {
             m.set_configkey("k");
             m.set_nvalue(-1);
             m.set_strvalue("v");
         }),
     "0A 01 6B 10 FF FF FF FF FF FF FF FF FF 01 1A 01 76", true},
    {"GameMainCharacterPositionConfig",
     Make<DataConfig::GameMainCharacterPositionConfigArray>(
         [](auto& m)
         {
             auto* p = m.add_items();
             p->set_professionkey(10);
             // -2.0f is C0000000, which gives 15 00 00 00 C0.
             p->set_xpos(-2.0f);
             p->set_ypos(0.25f);
         }),
     "0A 0C 08 0A 15 00 00 00 C0 1D 00 00 80 3E", true},
    {"Item row",
     Make<DataConfig::ItemArray>(
         [](auto& m)
         {
             auto* i = m.add_items();
             i->set_id(1);
             i->set_name("n");
             i->set_desc("");
             // Ten setters run through one list, so they must share one signature. Their zeros
             // fill fields 4 to 13, tags 20 to 68, with two bytes apiece: 20 of the 29 (1D) in the
             // row.
             for (auto set :
                  {&DataConfig::Item::set_monopoly, &DataConfig::Item::set_requiredprof,
                   &DataConfig::Item::set_requiredlevel, &DataConfig::Item::set_requiredsex,
                   &DataConfig::Item::set_canuse, &DataConfig::Item::set_cansell, &DataConfig::Item::set_canthrow,
                   &DataConfig::Item::set_price, &DataConfig::Item::set_pricee, &DataConfig::Item::set_pricebind})
                 (i->*set)(0);
             i->set_maxstacksize(99);
         }),
     "0A 1D 08 01 12 01 6E 1A 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00 60 00 68 00 70 63", true},
    {"ProfessionalName",
     Make<DataConfig::ProfessionalNameArray>(
         [](auto& m)
         {
             auto* p = m.add_items();
             p->set_stringid(1);
             p->set_content("c");
         }),
     "0A 05 08 01 12 01 63", true},
    {"SafetyCheckItemDef without texts",
     Make<DataConfig::SafetyCheckItemDefArray>([](auto& m) { m.add_items()->set_stringid(2); }), "0A 02 08 02", true},
    {"SafetyCheckItemDef with texts",
     Make<DataConfig::SafetyCheckItemDef>(
         [](auto& m)
         {
             m.set_stringid(2);
             m.set_content("c");
             m.set_url("u");
         }),
     "08 02 12 01 63 1A 01 75", true},
    {"Scene row",
     Make<DataConfig::SceneArray>(
         [](auto& m)
         {
             auto* s = m.add_items();
             s->set_sceneid(1);
             s->set_desc("d");
             s->set_resname("r");
             s->set_type(0);
             s->set_enterposx(1.0f);
             s->set_enterposy(0);
             s->set_enterposz(-1.0f);
             // Field 8 has tag 40, and the ten-byte -1 brings the row to 36 bytes, hence 24.
             s->set_audioclipid(-1);
         }),
     "0A 24 08 01 12 01 64 1A 01 72 20 00 2D 00 00 80 3F 35 00 00 00 00 3D 00 00 80 BF "
     "40 FF FF FF FF FF FF FF FF FF 01",
     true},
    {"StrDef",
     Make<DataConfig::StrDefArray>(
         [](auto& m)
         {
             auto* s = m.add_items();
             // 10300 is 80 * 128 + 60. The low seven bits go first with the continuation bit set,
             // BC, then 50.
             s->set_stringid(10300);
             s->set_content("");
         }),
     "0A 05 08 BC 50 12 00", true},
    {"StrDef without content is not initialised", Make<DataConfig::StrDef>([](auto& m) { m.set_stringid(1); }), "08 01",
     false},
    {"SynRankDef",
     Make<DataConfig::SynRankDefArray>(
         [](auto& m)
         {
             auto* s = m.add_items();
             s->set_stringid(1);
             s->set_content("r");
         }),
     "0A 05 08 01 12 01 72", true},
};

// Every row becomes one run of the GoldenBytes tests. gtest needs the names GoldenCaseName yields
// to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Table, GoldenBytes, ::testing::ValuesIn(kTableCases), GoldenCaseName);

} // namespace
