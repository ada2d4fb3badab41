// Two keys spelled a second time: the check names both.
void Stray(TIniFile& ini)
{
    ini.WriteInteger("size", FontSize.Name, 12);
    ini.WriteInteger(Size, "FontSize", 12);
}
