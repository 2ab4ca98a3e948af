// The tuning part table: key, Russian and English caption, Russian and English
// description, base price. Keys name the part objects on the cars and their saved flags.
#include "catalogue/T2.h"

const std::array<T2::UpgradeRow, T2::kUpgradeRows>& T2::upgrades() {
    static const std::array<UpgradeRow, kUpgradeRows> table = {{
        {"cone_air_filter", "Спортивный фильтр", "Sports filter", "", "", "100"}, // 0
        {"cold_air_intake", "Холодный забор воздуха", "Cold air intake", "", "", "150"}, // 1
        {"suspension1", "Спорт подвеска", "Sports suspension", "", "", "700"}, // 2
        {"suspension2", "Гоночная подвеска", "Race suspension", "", "", "700"}, // 3
        {"suspension3", "Занижение БПАН", "Extreme low stance", "", "", "700"}, // 4
        {"xenon2", "Ксенон цвета 8000 ", "Xenon 8000 color", "", "", "300"}, // 5
        {"reflash", "Рефлеш прошивки", "Ecu reflash", "", "", "300"}, // 6
        {"navi", "Навигатор", "Navigator system", "", "", "100"}, // 7
        {"downpipe", "Каткиллер", "Remove catalytic converter", "", "", "150"}, // 8
        {"muffler1", "Спортивный глушитель", "sporty muffler", "", "", "400"}, // 9
        {"muffler2", "Полугоночная выпускная система", "Semiracing exhaust system", "", "", "400"}, // 10
        {"muffler4", "Глушители в стороны", "Mufflers on side", "", "", "400"}, // 11
        {"valves_super", "Сверхлегкие клапана", "Superlight valves", "", "", "400"}, // 12
        {"dudki", "4х-дроссельный впуск", "4-drossels intake", "", "", "1200"}, // 13
        {"camshaft1", "Тяговый распредвал", "Low-rpm camshaft", "", "", "500"}, // 14
        {"camshaft3", "Гоночный распредвал", "Racing camshaft", "", "", "500"}, // 15
        {"camshaft2", "Спортивный распредвал", "Sports camshaft", "", "", "500"}, // 16
        {"pauk", "Паук 4-1", "Exhaust pipes 4-1", "", "", "350"}, // 17
        {"gbc", "Доработка ГБЦ", "Engine headers optimization work", "", "", "900"}, // 18
        {"shifter", "Быстрый переключатель КПП", "Fast gearbox shifter", "", "", "250"}, // 19
        {"shortgear", "Укороченная главная пара", "Shortened main gear", "", "", "400"}, // 20
        {"tacho10000", "Тахометр на 10 тыс оборотов", "Tachometer on 10000 rpm", "", "", "120"}, // 21
        {"wheel2", "Спортивные колеса", "Sports wheels", "", "", "900"}, // 22
        {"wheel4", "Спортивные колеса", "Sports wheels", "", "", "900"}, // 23
        {"xenon1", "Ксеноновые фары", "Xenon light", "", "", "300"}, // 24
        {"turbo1", "Маленькая турбина", "Small turbo", "", "", "2500"}, // 25
        {"turbo2", "Турбина GT20", "GT20 turbo", "", "", "2500"}, // 26
        {"turbo3", "Турбина GT35", "GT35 turbo", "", "", "2500"}, // 27
        {"turbo4", "Турбина GTK-850", "GTK-850 turbo", "", "", "2500"}, // 28
        {"race_ecu", "Гоночный блок управления", "Race ECU", "", "", "800"}, // 29
        {"speedo", "Цифровой спидометр", "Digital speedometer", "", "", "200"}, // 30
        {"boost_gauge", "Показатель давления турбины", "Boost gauge", "", "", "150"}, // 31
        {"block18", "Мотор 2130 объем 1.8", "2130 engine with 1.8 liter cylinder block", "", "", "1800"}, // 32
        {"injector", "Инжектор", "Injector", "", "", "900"}, // 33
        {"snorkel", "Шноркель", "Snorkel", "", "", "250"}, // 34
        {"kenguru1", "Кенгурин", "Front bumper guard", "", "", "200"}, // 35
        {"receiver", "Ресивер для спорта", "Receiver for sport", "", "", "450"}, // 36
        {"wd2107", "Белые шкалы приборов", "White gauges", "", "", "100"}, // 37
        {"momo_rule", "Гоночный руль", "Racing steering wheel", "", "", "150"}, // 38
        {"tacho5000", "Тахометр от трактора", "Tachometer from tractor", "", "", "120"}, // 39
        {"muffler3", "Гоночная выпускная система", "Racing exhaust system", "", "", "400"}, // 40
        {"lpack", "Легкие маховик и поршни", "Lightweight flywheel and pistons", "", "", "600"}, // 41
        {"bagajnik", "Багажник", "Roof rack", "", "", "150"}, // 42
        {"arki", "Расширенные арки", "Wide wheel arches", "", "", "100"}, // 43
        {"reshetka", "Внедорожная защита окон", "Offroad window defence", "", "", "100"}, // 44
        {"bagajnik2", "Экспедиционный багажник", "Roof rack for expedition", "", "", "150"}, // 45
        {"field_weakening", "Ослабление поля", "Field Weakening", "", "", "100"}, // 46
        {"battery_temp", "Предельный режим батареи", "Battery extreme modes", "", "", "100"}, // 47
        {"thick_wires", "Усиленные фазные провода", "Extreme phase cables", "", "", "100"}, // 48
        {"4340_rods", "Шатуны из л.стали 4340", "Rods alloy steel 4340", "", "", "700"}, // 49
        {"suspension4", "Стиль Автош (Azelow)", "Azelow style (Avtosh)", "", "", "700"}, // 50
        {"dsprings", "Двойные толкатели клапанов", "Double valves springs", "", "", "300"}, // 51
        {"rrc", "Ресивер от гоночного мотора K20A", "K20A Receiver", "", "", "600"}, // 52
        {"pauk2", "Выпускной коллектор 4-2-1 ", "Exhaust manifold 4-2-1", "", "", "350"}, // 53
        {"k20top", "K20A2 ГБЦ с продувкой выше 300", "K20A2 top", "", "", "1200"}, // 54
        {"k20pump", "Маслонасос без балансиров от мотора s2000", "Oil pump without balancers from the s2000 motor", "", "", "1200"}, // 55
        {"lightbody", "Облегчение: -70 кг", "Weight reduction: -70 kg", "", "", "500"}, // 56
        {"750nozzles", "Форсунки 750cc", "750cc injectors", "", "", "700"}, // 57
        {"wrods", "Кованые поршни", "Forged Pistons", "", "", "800"}, // 58
        {"spoiler", "Спойлер", "Spoiler", "", "", "300"}, // 59
        {"neon", "LED-подсветка", "LED-glow", "", "", "200"}, // 60
        {"camshaft4", "Валы CU2 + 50VTC подстройка", " CU2 Camshafts + 50VTC tuning", "", "", "500"}, // 61
        {"charger", "Решетка чарджер", "Charger grille", "", "", "100"}, // 62
        {"camshaft5", "Валы Skunk2 st.1", "Skunk2 st.1 camshafts", "", "", "500"}, // 63
        {"uzremap", "Кастомный блок управления", "Custom control unitr", "", "", "900"}, // 64
        {"nozzles8", "Форсунки 550cc", "550cc injectors", "", "", "600"}, // 65
        {"m5hood", "Тюнинговый капот", "Tuning hood", "", "", "400"}, // 66
        {"m5optic", "Био-оптика", "Bio-optic lights", "", "", "100"}, // 67
        {"kamazoff", "Снять кузов", "Remove cargo box", "", "", "100"}, // 68
        {"logo", "Логотипы", "Car Logos", "", "", "100"}, // 69
        {"neon2", "Контроллер LED подсветки", "LED glow controler", "", "", "200"}, // 70
        {"x5m", "S63 4.4i biturbo + 8 ст. кпп", "S63 4.4i biturbo engine + 8 speed gearbox", "", "", "15000"}, // 71
        {"flywheel", "Облегченный маховик", "Lightened flywheel", "", "", "300"}, // 72
        {"wrods2", "Кованые поршни", "Forged Pistons", "", "", "800"}, // 73
        {"nozzles3", "Форсунки 329cc", "329cc injectors", "", "", "600"}, // 74
        {"nozzles84", "Форсунки 550cc", "550cc injectors", "", "", "600"}, // 75
        {"carb1", "Доработка заводского карбюратора", "Carburetor easy tuning", "", "", "200"}, // 76
        {"carb2", "Дальнейшие работы по карбюратору", "Carburetor additional tuning", "", "", "200"}, // 77
        {"carb3", "Горизонтальные карбюраторы", "Horizontal carburetors", "", "", "200"}, // 78
        {"nobumpers", "Снять бампера", "Remove bumpers", "", "", "100"}, // 79
        {"intercooler", "Установка интеркулера", "Intercooler installing", "", "", "800"}, // 80
        {"block182", "Увеличение рабочего объема до 1.8 л", "1.8 liter cylinder block", "", "", "1800"}, // 81
        {"block19", "Расточка до 1.9 л", "1.9 boring", "", "", "1800"}, // 82
        {"block20", "Расточка до 2.0 л", "Bore to 2.0 liters", "", "", "1200"}, // 83
        {"shortram", "Укоротить раму", "Shorten frame", "", "", "100"}, // 84
        {"partcolor", "Передняя панель в цвет кузова", "Front panel in body color", "", "", "100"}, // 85
        {"twinturbo", "S63 W.4 Двойное турбо", "S63 W.4 TURBOCHARGER UPGRADE", "", "", "6000"}, // 86
        {"nozzles1000", "Форсунки 1000cc", "1000cc injectors", "", "", "600"}, // 87
        {"gtgrid", "Стиль GT", "GT Style", "", "", "100"}, // 88
        {"kapot", "Капот стеклопластик", "Fiberglass hood", "", "", "350"}, // 89
        {"receiver18", "Ресивер от 21179", "Receiver from 21179", "", "", "450"}, // 90
        {"momo_rule2", "Гоночный руль", "Racing steering wheel", "", "", "150"}, // 91
        {"turbo5", "Сток GTR-турбо", "Stock GTR-turbo", "", "", "2500"}, // 92
        {"turbo6", "Ihi IS38 турбо", "Ihi IS38 turbo", "", "", "2500"}, // 93
        {"decal", "Наклейки", "Vinyl", "", "", "100"}, // 94
        {"bosch044", "Топливный насос Bosch 044", "Fuel pump Bosch 044", "", "", "300"}, // 95
        {"tomei_oilpump", "Масляный насос Tomei", "Tomei oil pump", "", "", "350"}, // 96
        {"hks-rck", "Гоночный впуск HKS", "HSK racing chamber kit", "", "", "700"}, // 97
        {"turbo8", "Ihi IS12", "IHI IS12", "", "", "2500"}, // 98
    }};
    return table;
}

const std::array<std::string, 10>& T2::CarNames() {
    static const std::array<std::string, 10> names = {"Niva",   "Oka",    "Patriot", "Priora",  "Samara2",
                                                      "Vaz2101", "Gelik", "Vaz2106", "Vaz2107", "Volga"};
    return names;
}
