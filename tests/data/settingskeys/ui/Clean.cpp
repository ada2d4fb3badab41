// Names from the schema, a JSON field that is also a section's name, and a key in a comment
// ("FontSize"): nothing here is a second spelling.
void Clean(TIniFile& ini, Json& out)
{
    ini.WriteInteger(FontSize.Section, FontSize.Name, 12);
    out["size"] = 12;
}
