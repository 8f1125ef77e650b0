/*
 * Builds the static word lists that supply the synthetic address book's locales and shared pools.
 * Each locale lists gendered given names, surnames or roots and suffixes to compose them, optional
 * middles, streets, cities with postcode patterns, and phone patterns, plus a weight for how often
 * it is picked. Entries follow small conventions that pickPart and addPostal decode: "male/female"
 * gives gendered forms, "written:reading" gives a phonetic reading, '#' marks a random digit, and
 * a city is "city|region|postcode[|country|code]". Each list is built once on first call and
 * returned by reference for the rest of the run.
 */
#include "bench/SyntheticLocale.h"

namespace {

// Splits on spaces and drops empty pieces. Adjacent string literals are concatenated, so each
// continued piece must end in a space, or its last word merges with the next piece's first.
QStringList words(QStringView text)
{
    QStringList list;
    for (QStringView w : text.split(u' ', Qt::SkipEmptyParts))
        list.append(w.toString());
    return list;
}

// Entries that contain spaces themselves are separated by ';'.
QStringList phrases(QStringView text)
{
    // Entries are cut at every ';' and trimmed, so a value can hold spaces and commas but can
    // never contain a ';'.
    QStringList list;
    for (QStringView w : text.split(u';', Qt::SkipEmptyParts))
        list.append(w.trimmed().toString());
    return list;
}

// pickLocale walks the locales in the order they are appended here, and falls back to the first
// one. Changing the order, a weight or any list changes the contacts generated for a given seed.
QList<SyntheticLocale> makeLocales()
{
    QList<SyntheticLocale> all;
    using Order = SyntheticLocale::Order;

    // The weights across all locales add up to 92, so English is picked for about 24 in 92
    // contacts.
    SyntheticLocale en;
    en.code = QStringLiteral("en");
    en.weight = 24;
    en.female = words(u"Mary Patricia Jennifer Linda Elizabeth Barbara Susan Jessica Sarah Karen Nancy Lisa "
                      u"Betty Margaret Sandra Ashley Kimberly Emily Donna Michelle Dorothy Carol Amanda "
                      u"Melissa Deborah Stephanie Rebecca Laura Sharon Cynthia Kathleen Amy Shirley Angela "
                      u"Helen Anna Brenda Pamela Nicole Emma Samantha Katherine Christine Debra Rachel "
                      u"Catherine Carolyn Janet Ruth Maria Heather Diane Virginia Julie Joyce Victoria Olivia "
                      u"Kelly Christina Lauren Joan Evelyn Judith Megan Cheryl Andrea Hannah Martha Jacqueline");
    en.male = words(u"James Robert John Michael David William Richard Joseph Thomas Charles Christopher "
                    u"Daniel Matthew Anthony Mark Donald Steven Paul Andrew Joshua Kenneth Kevin Brian "
                    u"George Timothy Ronald Edward Jason Jeffrey Ryan Jacob Gary Nicholas Eric Jonathan "
                    u"Stephen Larry Justin Scott Brandon Benjamin Samuel Gregory Alexander Frank Patrick "
                    u"Raymond Jack Dennis Jerry Tyler Aaron Jose Adam Nathan Henry Douglas Zachary Peter "
                    u"Kyle Ethan Walter Noah Jeremy Christian Keith Roger Terry Gerald Harold Sean Austin");
    // asciiFold drops the apostrophe, so O'Brien gives the handle part "obrien".
    en.surnames = words(u"Smith Johnson Williams Brown Jones Garcia Miller Davis Rodriguez Martinez "
                        u"Hernandez Lopez Gonzalez Wilson Anderson Thomas Taylor Moore Jackson Martin Lee "
                        u"Perez Thompson White Harris Sanchez Clark Ramirez Lewis Robinson Walker Young "
                        u"Allen King Wright Scott Torres Nguyen Hill Flores Green Adams Nelson Baker Hall "
                        u"Rivera Campbell Mitchell Carter Roberts Gomez Phillips Evans Turner Diaz Parker "
                        u"Cruz Edwards Collins Reyes Stewart Morris Morales Murphy Cook Rogers Gutierrez "
                        u"Ortiz Morgan Cooper Peterson Bailey Reed Kelly Howard Ramos Kim Cox Ward Richardson "
                        u"Watson Brooks Chavez Wood James Bennett Gray Mendoza Ruiz Hughes Price Alvarez "
                        u"Castillo Sanders Patel Myers Long Ross Foster Jimenez O'Brien O'Neill McCarthy "
                        u"MacDonald Fitzgerald");
    // Roots are joined directly with suffixes, so Ash plus ford gives Ashford. 450 permille of
    // English surnames are composed this way.
    en.roots = words(u"Ash Black Brad Brook Chester Clay Cole Crane Dun Fair Green Hart Hay Hol Kings "
                     u"Lang Marsh Mill Nor Oak Ral Red Rock Rod Rox Ship Stan Stock Sut Thorn War West "
                     u"Whit Wind Wood Alder Bar Bridge Brom Cald Crom Ellis Farn Glad Hamp Ket Pem "
                     u"Rid Sel Thorp Wal Wel Wey");
    en.composedSurnamePermille = 450;
    en.suffixes = words(u"ford ton ley field well wood worth by bury ham ington stone more combe dale");
    // Single letters with a dot serve as middle initials. A middle is set for 600 permille of
    // English names.
    en.middles = words(u"A. B. C. D. E. F. G. H. I. J. K. L. M. N. O. P. Q. R. S. T. V. W. Lee Ann Marie "
                       u"Lynn Ray Jo Rose James Grace Louise Michael Alan Edward Jane Elizabeth Paul Dean");
    en.middlePermille = 600;
    en.streets = words(u"Main Oak Pine Maple Cedar Elm Washington Lake Hill Park Sunset Lincoln Jackson "
                       u"Church Highland Madison Forest River Spring Ridge Meadow Willow Chestnut Walnut");
    // " Street" is appended to each name, and numberBeforeStreet puts the house number first, as
    // in "12 Main Street".
    for (QString &s : en.streets)
        s += QStringLiteral(" Street");
    en.numberBeforeStreet = true;
    // Each entry has three fields, so the country comes from the locale. A pattern such as "627##"
    // gets two random digits.
    en.cities = phrases(u"Springfield|IL|627##;Portland|OR|972##;Austin|TX|787##;Boston|MA|021##;"
                        u"Denver|CO|802##;Madison|WI|537##;Savannah|GA|314##;Burlington|VT|054##;"
                        u"Fresno|CA|937##;Tacoma|WA|984##");
    en.country = QStringLiteral("United States");
    en.countryCode = QStringLiteral("us");
    en.phonePatterns = phrases(u"+1 (###) ###-####;(###) ###-####;###-###-####;+1 ### ### ####");
    all.append(en);

    SyntheticLocale de;
    de.code = QStringLiteral("de");
    de.weight = 9;
    // NFKD folding turns umlauts into the plain letter, so Jürgen gives "jurgen".
    de.female = words(u"Anna Ursula Sabine Monika Petra Gabriele Brigitte Renate Karin Jutta "
                      u"Bärbel Käthe Hannelore Gisela Jörgine Lea Lena Mia Sophie Anneliese Lotte Frauke "
                      u"Hildegard Grete Wiebke Uschi Marlene Heike Dörte");
    de.male = words(u"Jürgen Jörg Günther Björn Klaus Dieter Hans Uwe Rüdiger Bernd Wolfgang Stefan "
                    u"Matthias Andreas Lutz Götz Jens Sönke Malte Ole Lukas Felix Maximilian Jonas Till "
                    u"Torben Fritz Horst Manfred Helmut");
    // asciiFold maps ß to "ss", so Groß gives "gross" in a handle.
    de.surnames = words(u"Müller Schmidt Schneider Fischer Weber Meyer Wagner Becker Schulz Hoffmann "
                        u"Schäfer Koch Bauer Richter Klein Wolf Schröder Neumann Schwarz Zimmermann "
                        u"Braun Krüger Hofmann Hartmann Lange Schmitt Werner Krause Meier Lehmann Köhler "
                        u"Groß Weiß Böhm Fuß Jäger Günther Öztürk Dörfler Nußbaum Straßer Märkl");
    // With permille 650, Stein plus berger gives Steinberger.
    de.roots = words(u"Stein Berg Wald Holz Kreuz Grün Hof Schnee Mühl Brück Lang Kirch Rosen Linden "
                     u"Eich Sonnen Wein Fried Hahn Lieb Schön Dorn Gold Feld Hoch Ross Kalten Stolten "
                     u"Brand Ober Unter Alt Neu Haber Korn Reich Lauter Eisen Tann Buch");
    de.composedSurnamePermille = 650;
    de.suffixes = words(u"mann er berger bach hauser meier müller feld stätter ling huber reiter born "
                        u"hardt brunner");
    de.middles = words(u"Maria Karl Friedrich Luise Heinrich Johanna Peter Elisabeth Josef Marie Paul Christine");
    de.middlePermille = 300;
    // Street words already carry their own kind of street, so nothing is appended.
    de.streets = words(u"Hauptstraße Schulstraße Gartenstraße Bahnhofstraße Dorfstraße Bergstraße "
                       u"Birkenweg Lindenstraße Kirchstraße Waldstraße Ringstraße Mühlenweg Schloßallee "
                       u"Goethestraße Schillerstraße Am Mühlbach");
    // The postcode patterns are five characters long. A pattern like "23###" keeps its leading
    // digits.
    de.cities = phrases(u"München|Bayern|8####;Köln|Nordrhein-Westfalen|5####;Düsseldorf|Nordrhein-Westfalen|4####;"
                        u"Nürnberg|Bayern|9####;Lübeck|Schleswig-Holstein|23###;Göttingen|Niedersachsen|37###;"
                        u"Würzburg|Bayern|97###;Saarbrücken|Saarland|66###;Berlin|Berlin|1####;"
                        u"Osnabrück|Niedersachsen|49###");
    de.country = QStringLiteral("Deutschland");
    de.countryCode = QStringLiteral("de");
    de.phonePatterns = phrases(u"+49 15# #######;+49 17# ########;0##### ######;+49 (0)## ########;"
                               u"0160 #######");
    all.append(de);

    SyntheticLocale fr;
    fr.code = QStringLiteral("fr");
    fr.weight = 8;
    // Hyphenated names stay one entry because words splits only on spaces. asciiFold drops the
    // hyphen, so Jean-Luc gives "jeanluc".
    fr.female = words(u"Hélène Chloé Zoé Anaïs Gaëlle Élodie Cécile Léa Inès Noémie Océane Mélanie "
                      u"Françoise Béatrice Geneviève Marie-Claire Anne-Sophie Sylvie Camille Margaux "
                      u"Aurélie Maëlle Joëlle Lætitia Clémence Solène Brigitte Émilie Sandrine Agnès");
    fr.male = words(u"Émile François Jérôme Loïc Benoît Stéphane Hervé Rémi Thibault Mathéo Noël "
                    u"Jean-Luc Jean-Pierre Jean-François Pierre-Yves Grégoire Frédéric Sébastien "
                    u"Cédric Gaël Joël André Hugo Théo Raphaël Léon Timothée Aurélien Clément Bruno");
    // œ has no decomposition and is mapped by hand to "oe", so Dubœuf gives "dubоeuf"-style
    // "duboeuf".
    fr.surnames = words(u"Lefèvre Gauthier Bélanger Côté Lemaître Dubœuf Mercier Faure Girard Rousseau "
                        u"Moreau Laurent Lefebvre Leroy Roux David Bertrand Morel Fournier Girardot "
                        u"Bonnet Dupont Lambert Fontaine Chevalier Robin Masson Sánchez Boyer Denis "
                        u"Lemoine Barbier Perrin Brunet Blanchard Guérin Muller Hénault Lécuyer Pagé");
    // Du plus pont gives Dupont. Half of French surnames are composed.
    fr.roots = words(u"Du Le La Des Beau Bon Mont Ville Bois Ro Dela Bel Cham Fon Mal Per Ver Cour Roche");
    fr.composedSurnamePermille = 500;
    fr.suffixes = words(u"pont champ mont val bois lac chêne fort marais court ville noir vert rousse fay");
    fr.middles = words(u"Marie Louis Joseph Anne Pierre Claire Henri Jeanne Paul Hélène");
    fr.middlePermille = 300;
    fr.streets = words(u"Victor-Hugo Jean-Jaurès Pasteur Gambetta Voltaire Nationale République "
                       u"Églises Écoles Châteaux Moulins Peupliers Tilleuls");
    // Each street gets the "rue " prefix, and the number is placed before it.
    for (QString &s : fr.streets)
        s.prepend(QStringLiteral("rue "));
    fr.numberBeforeStreet = true;
    // The Montréal and Genève entries carry country fields, so those addresses get Canada/ca or
    // Suisse/ch instead of France. In "H#A #B#" only the '#' characters become digits.
    fr.cities = phrases(u"Paris|Île-de-France|75###;Lyon|Auvergne-Rhône-Alpes|69###;"
                        u"Nîmes|Occitanie|30###;Orléans|Centre-Val de Loire|45###;"
                        u"Besançon|Bourgogne-Franche-Comté|25###;Saint-Étienne|Auvergne-Rhône-Alpes|42###;"
                        u"Montréal|Québec|H#A #B#|Canada|ca;Genève|Genève|12##|Suisse|ch");
    fr.country = QStringLiteral("France");
    fr.countryCode = QStringLiteral("fr");
    fr.phonePatterns = phrases(u"+33 6 ## ## ## ##;06 ## ## ## ##;07 ## ## ## ##;01 ## ## ## ##;+33 (0)4 ## ## ## ##");
    all.append(fr);

    SyntheticLocale es;
    es.code = QStringLiteral("es");
    es.weight = 6;
    // No roots are set here, so surnames always come from the list below.
    es.female = words(u"María Lucía Inés Begoña Sofía Martina Valentina Ximena Almudena Itziar Nerea "
                      u"Pilar Mónica Verónica Ángela Rocío Aitana Concepción Remedios Nuria Maite Olga");
    es.male = words(u"José Íñigo Sebastián Adrián Álvaro Andrés Jesús Raúl Óscar Rubén Martín Nicolás "
                    u"Hugo Joaquín Ramón Tomás Víctor Iván Germán Ibai Jon Iker");
    es.surnames = words(u"García Fernández López Martínez Muñoz Peña Ibáñez Núñez Sánchez Pérez Gómez "
                        u"Díaz Álvarez Jiménez Rodríguez Hernández Ruiz Moreno Romero Alonso Gutiérrez "
                        u"Navarro Torres Domínguez Vázquez Ramos Gil Ramírez Serrano Blanco Suárez Molina "
                        u"Castro Ortega Rubio Marín Sanz Iglesias Medina Garrido Cortés Castillo Santos "
                        u"Lozano Guerrero Cano Prieto Méndez Calvo Cruz Gallego Vidal León Márquez Herrera "
                        u"Peña Flores Cabrera Campos Vega Fuentes Carrasco Diez Caballero Reyes Nieto Aguirre "
                        u"Echevarría Goikoetxea Urrutia");
    // 750 permille of Spanish surnames get a second surname after a space, for example "García
    // López".
    es.secondSurnamePermille = 750;
    // Underscores keep multi-word names together through words() and are turned into spaces below.
    es.streets = words(u"Mayor Real Nueva Iglesia Sol Alcalá Gran_Vía Constitución Carmen Cervantes "
                       u"Goya Velázquez Príncipe Colón");
    for (QString &s : es.streets)
        s = QStringLiteral("Calle ") + s.replace(u'_', u' ');
    es.cities = phrases(u"Madrid|Comunidad de Madrid|280##;Málaga|Andalucía|290##;Córdoba|Andalucía|140##;"
                        u"León|Castilla y León|240##;Cádiz|Andalucía|110##;San Sebastián|País Vasco|200##;"
                        u"A Coruña|Galicia|150##;Logroño|La Rioja|260##");
    es.country = QStringLiteral("España");
    es.countryCode = QStringLiteral("es");
    es.phonePatterns = phrases(u"+34 6## ### ###;6## ## ## ##;9## ### ###;+34 7## ### ###");
    all.append(es);

    SyntheticLocale pt;
    pt.code = QStringLiteral("pt");
    pt.weight = 3;
    // Portuguese names give a second surname with 600 permille chance.
    pt.female = words(u"Conceição Inês Leonor Beatriz Francisca Matilde Luísa Graça Fátima Joana Bárbara "
                      u"Sónia Márcia Letícia Lúcia Vitória");
    pt.male = words(u"João António Gonçalo Tomás Rodrigo Sebastião Simão Afonso Duarte Vicente Álvaro "
                    u"Luís Rúben Sérgio Vítor Caetano");
    pt.surnames = words(u"Silva Santos Ferreira Pereira Oliveira Costa Rodrigues Martins Jesus Sousa "
                        u"Fernandes Gonçalves Gomes Lopes Marques Alves Almeida Ribeiro Pinto Carvalho "
                        u"Teixeira Moreira Correia Mendes Nunes Soares Vieira Monteiro Cardoso Rocha "
                        u"Simões Conceição Magalhães Araújo Brandão Gusmão Falcão Assunção");
    pt.secondSurnamePermille = 600;
    pt.streets = words(u"Liberdade Flores Alegria Comércio Prata Boavista Carmo Graça");
    for (QString &s : pt.streets)
        s = QStringLiteral("Rua da ") + s;
    // The hyphen in "1###-###" is kept. The São Paulo and Belém entries override the country to
    // Brasil/br.
    pt.cities = phrases(u"Lisboa|Lisboa|1###-###;Porto|Porto|4###-###;Coimbra|Coimbra|3###-###;"
                        u"Évora|Évora|7###-###;São Paulo|SP|0####-###|Brasil|br;Belém|PA|66###-###|Brasil|br");
    pt.country = QStringLiteral("Portugal");
    pt.countryCode = QStringLiteral("pt");
    pt.phonePatterns = phrases(u"+351 91# ### ###;96# ### ###;+351 21# ### ###;+55 11 9####-####");
    all.append(pt);

    SyntheticLocale pl;
    pl.code = QStringLiteral("pl");
    pl.weight = 4;
    pl.female = words(u"Małgorzata Agnieszka Katarzyna Dorota Grażyna Jadwiga Bożena Żaneta Halina "
                      u"Urszula Aleksandra Zuzanna Weronika Łucja Jolanta Marzena Wiesława Krystyna");
    pl.male = words(u"Łukasz Paweł Wojciech Krzysztof Grzegorz Michał Jarosław Przemysław Mirosław "
                    u"Zbigniew Bartłomiej Maciej Tomasz Piotr Józef Stanisław Jędrzej Mikołaj");
    // The slash pairs give the male or female form by gender, such as Jabłoński or Jabłońska.
    // Entries with no slash serve both genders.
    pl.surnames = words(u"Nowak Wójcik Woźniak Mazur Krawczyk Kaczmarek Zając Król Wieczorek Jabłoński/Jabłońska "
                        u"Wróbel Dudek Górecki/Górecka Pawłowski/Pawłowska Michalak Sikora Ostrowski/Ostrowska "
                        u"Baran Duda Szewczyk Tomaszewski/Tomaszewska Pietrzak Marciniak Żak Kołodziej Włodarczyk");
    // A root takes a gendered suffix, so Kowal plus ski/ska gives Kowalski or Kowalska. "ski/ska"
    // appears twice among the six suffixes, so it is drawn 2 times in 6.
    pl.roots = words(u"Kowal Wiśniew Dąbrow Lewandow Kamiń Zieliń Szyman Kozłow Jankow Wojciechow "
                     u"Kwiatkow Mazurkiew Grabow Nowakow Czarnec Przybyl Wasilew Borkow Chmiel Dobrzań Gołęb "
                     u"Jasiń Karpiń Leszczyń Malinow Olszew Piotrow Rutkow Sadow Trzciń Wilczyń Zawadz");
    pl.composedSurnamePermille = 700;
    pl.suffixes = words(u"ski/ska ski/ska cki/cka icz/icz ak/ak czyk/czyk");
    // Middles are gendered pairs, so a man gets Jan where a woman gets Maria.
    pl.middles = words(u"Jan/Maria Józef/Anna Piotr/Zofia Stanisław/Teresa Andrzej/Barbara Adam/Ewa");
    pl.middlePermille = 300;
    // Each street gets the "ul. " prefix.
    pl.streets = words(u"Długa Krótka Polna Leśna Słoneczna Kościuszki Mickiewicza Żeromskiego "
                       u"Piłsudskiego Łąkowa Ogrodowa Źródlana");
    for (QString &s : pl.streets)
        s.prepend(QStringLiteral("ul. "));
    pl.cities = phrases(u"Kraków|małopolskie|3#-###;Łódź|łódzkie|9#-###;Wrocław|dolnośląskie|5#-###;"
                        u"Gdańsk|pomorskie|80-###;Poznań|wielkopolskie|6#-###;Białystok|podlaskie|15-###;"
                        u"Rzeszów|podkarpackie|35-###");
    pl.country = QStringLiteral("Polska");
    pl.countryCode = QStringLiteral("pl");
    pl.phonePatterns = phrases(u"+48 5## ### ###;+48 6## ### ###;7## ### ###;+48 12 ### ## ##");
    all.append(pl);

    SyntheticLocale cs;
    cs.code = QStringLiteral("cs");
    cs.weight = 2;
    // Czech sets no middles and no second-surname chance of its own.
    cs.female = words(u"Šárka Růžena Jiřina Věra Květa Dagmar Ludmila Zdeňka Marta Lenka Petra Tereza "
                      u"Kateřina Barbora Markéta Alena Hana Jana Eva Michaela Veronika Simona Ivana");
    cs.male = words(u"Jiří Tomáš Zdeněk Václav Bořivoj Luboš Miroslav Radek Ondřej Přemysl Matěj Vojtěch "
                    u"Dušan Štěpán Lukáš Jan Petr Pavel Martin Josef Karel Filip Jakub Vladimír");
    cs.surnames = words(u"Dvořák/Dvořáková Novák/Nováková Černý/Černá Procházka/Procházková "
                        u"Kučera/Kučerová Veselý/Veselá Horáček/Horáčková Němec/Němcová Růžička/Růžičková "
                        u"Šťastný/Šťastná Marek/Marková Pokorný/Pokorná Hájek/Hájková Král/Králová "
                        u"Jelínek/Jelínková Kříž/Křížová Beneš/Benešová Fiala/Fialová Sedláček/Sedláčková "
                        u"Doležal/Doležalová Zeman/Zemanová Kolář/Kolářová Navrátil/Navrátilová "
                        u"Čermák/Čermáková Urban/Urbanová Vaněk/Vaňková Blažek/Blažková Kovář/Kovářová");
    // Roots join gendered suffixes, so Dvoř plus ák/áková gives Dvořák or Dvořáková. 700 permille
    // of Czech surnames are composed.
    cs.roots = words(u"Dvoř Nov Čern Proch Kuč Vesel Hor Sedl Jel Kříž Hol Kop Vlč Hrub Mach Zel Ryb Kos "
                     u"Sokol Kratoch Pospíš Vávr Bart Šim Koub");
    cs.suffixes = words(u"ák/áková ek/ková íček/íčková a/ová ý/á ovský/ovská ínek/ínková");
    cs.composedSurnamePermille = 700;
    cs.streets = words(u"Nádražní Školní Husova Palackého Komenského Masarykova Tyršova Žižkova Smetanova "
                       u"Jiráskova");
    cs.cities = phrases(u"Praha|Hlavní město Praha|1## ##;Brno|Jihomoravský kraj|6## ##;"
                        u"Ostrava|Moravskoslezský kraj|7## ##;Plzeň|Plzeňský kraj|3## ##;"
                        u"České Budějovice|Jihočeský kraj|370 ##;Hradec Králové|Královéhradecký kraj|500 ##");
    cs.country = QStringLiteral("Česko");
    cs.countryCode = QStringLiteral("cz");
    cs.phonePatterns = phrases(u"+420 6## ### ###;+420 7## ### ###;6## ### ###");
    all.append(cs);

    SyntheticLocale no;
    // One locale covers several countries through the city overrides: Göteborg gives Sverige/se,
    // Århus gives Danmark/dk, and three-field entries give Norge/no.
    no.code = QStringLiteral("nordic");
    no.weight = 3;
    no.female = words(u"Åsa Ingrid Sigrid Solveig Ragnhild Märta Björg Liv Astrid Kjersti Åse Sølvi Tove "
                      u"Signe Ylva Maja Frida Elin Saga Hjördis");
    // ø is mapped by hand and å decomposes to a plus a ring, so Søren folds to "soren" and Åke to
    // "ake".
    no.male = words(u"Søren Bjørn Øyvind Åke Jørgen Sverre Torbjörn Anders Lasse Håkon Ørjan Kjell "
                    u"Gösta Mikael Nils Olav Ragnar Einar Sindre Jónas");
    no.surnames = words(u"Hansen Johansen Olsen Larsen Andersen Pedersen Nilsen Kristiansen Jensen Karlsen "
                        u"Sørensen Jørgensen Bjørnstad Ødegård Håland Ærø Strøm Løvås");
    no.roots = words(u"Lind Berg Sand Ek Dahl Holm Ny Sjö Fjell Ås Bränn Gran Norr Sö Väst Öst Björk "
                     u"Hag Lövgr Sköld");
    no.composedSurnamePermille = 500;
    // Lind plus ström gives Lindström. Half of these surnames are composed.
    no.suffixes = words(u"ström berg qvist lund gren man sson dal vik");
    no.streets = words(u"Storgata Kirkeveien Drottninggatan Strandvejen Kungsgatan Sjøgata Bygdøy_allé "
                       u"Vasagatan Nørregade Fjordveien");
    for (QString &s : no.streets)
        s.replace(u'_', u' ');
    no.cities = phrases(u"Oslo|Oslo|0###;Bergen|Vestland|5###;Tromsø|Troms|9###;Göteborg|Västra Götaland|4## ##|Sverige|se;"
                        u"Malmö|Skåne|2## ##|Sverige|se;Århus|Midtjylland|8###|Danmark|dk;Køge|Sjælland|46##|Danmark|dk;Umeå|Västerbotten|90# ##|Sverige|se");
    no.country = QStringLiteral("Norge");
    no.countryCode = QStringLiteral("no");
    no.phonePatterns = phrases(u"+47 4## ## ###;+46 70-### ## ##;+45 ## ## ## ##;9## ## ###");
    all.append(no);

    SyntheticLocale tr;
    tr.code = QStringLiteral("tr");
    tr.weight = 3;
    // NFKD splits Ş into S plus a cedilla, and the dotless ı is mapped by hand to i, so both fold
    // to plain ASCII.
    tr.female = words(u"Çağla Şule Gülşen Ayşe Zeynep Elif Özlem Gözde Sevgi Büşra İrem Yıldız Ebru Dilek "
                      u"Şebnem Nihal");
    tr.male = words(u"Gökhan İbrahim Ömer Çağatay Şükrü Mustafa Emre Barış Özgür Uğur Oğuz İsmail Doğan "
                    u"Cem Kemal Tuğrul");
    tr.surnames = words(u"Yılmaz Şahin Çelik Öztürk Doğan Kılıç Aydın Yıldız Yıldırım Arslan Koç Kurt "
                        u"Özdemir Aslan Çetin Kara Özkan Şimşek Polat Erdoğan Güneş Aktaş Korkmaz Çakır "
                        u"Bulut Ünal Acar Kaplan Güler Tekin");
    tr.roots = words(u"Ak Kara Demir Er Gök Öz Al Sarı Uz Tan Bal Dağ Yurt Ay Gül");
    tr.composedSurnamePermille = 600;
    tr.suffixes = words(u"soy oğlu türk kaya han er taş yol demir can ay gün");
    // Middles are gendered pairs such as Ahmet/Ayşe.
    tr.middles = words(u"Ahmet/Ayşe Mehmet/Fatma Ali/Zeynep Can/Elif Murat/Merve Efe/Nur Kaan/Ece");
    tr.middlePermille = 300;
    tr.streets = words(u"Atatürk İstiklal Cumhuriyet Gazi Bağdat İnönü Çiçek Şehitler Fevzi_Çakmak");
    // The underscore becomes a space and " Caddesi" is appended, as in "Fevzi Çakmak Caddesi".
    for (QString &s : tr.streets)
        s = s.replace(u'_', u' ') + QStringLiteral(" Caddesi");
    tr.cities = phrases(u"İstanbul|İstanbul|34###;İzmir|İzmir|35###;Ankara|Ankara|06###;"
                        u"Eskişehir|Eskişehir|26###;Muğla|Muğla|48###;Şanlıurfa|Şanlıurfa|63###");
    tr.country = QStringLiteral("Türkiye");
    tr.countryCode = QStringLiteral("tr");
    tr.phonePatterns = phrases(u"+90 5## ### ## ##;05## ### ## ##;+90 212 ### ## ##");
    all.append(tr);

    SyntheticLocale ru;
    ru.code = QStringLiteral("ru");
    ru.weight = 7;
    // Cyrillic names fold to nothing in asciiFold, so these contacts get syllable e-mail handles.
    ru.female = words(u"Анна Мария Елена Ольга Наталья Татьяна Ирина Светлана Екатерина Юлия Анастасия "
                      u"Людмила Галина Дарья Ксения Вера Надежда Любовь Алёна Полина Евгения Софья");
    ru.male = words(u"Александр Сергей Дмитрий Андрей Алексей Иван Михаил Николай Владимир Евгений Павел "
                    u"Игорь Олег Юрий Артём Максим Фёдор Пётр Константин Георгий Виктор Борис");
    // Both forms of "Белых/Белых" are the same, so that surname is the same for either gender.
    ru.surnames = words(u"Кузнецов/Кузнецова Смирнов/Смирнова Попов/Попова Соколов/Соколова "
                        u"Лебедев/Лебедева Козлов/Козлова Новиков/Новикова Морозов/Морозова "
                        u"Волков/Волкова Соловьёв/Соловьёва Васильев/Васильева Зайцев/Зайцева "
                        u"Павлов/Павлова Семёнов/Семёнова Голубев/Голубева Виноградов/Виноградова "
                        u"Богданов/Богданова Воробьёв/Воробьёва Фёдоров/Фёдорова Белых/Белых Черных/Черных");
    ru.roots = words(u"Иван Петр Сидор Орл Медвед Жук Гусев Карп Рыб Степан Тарас Щерб Ворон Журавл Лис "
                     u"Бык Коваль Муравь Снегир Комар Сорок Крюк Ершов Калин Малин Березин Дуб Клён");
    ru.composedSurnamePermille = 500;
    ru.suffixes = words(u"ов/ова ин/ина ский/ская ев/ева енко/енко ович/ович");
    // Middles are gendered patronymic pairs, set for 650 permille of names.
    ru.middles = words(u"Александрович/Александровна Сергеевич/Сергеевна Иванович/Ивановна "
                       u"Петрович/Петровна Николаевич/Николаевна Владимирович/Владимировна "
                       u"Дмитриевич/Дмитриевна Андреевич/Андреевна Михайлович/Михайловна "
                       u"Юрьевич/Юрьевна Борисович/Борисовна Викторович/Викторовна Олегович/Олеговна");
    ru.middlePermille = 650;
    ru.streets = words(u"Ленина Пушкина Гагарина Садовая Лесная Советская Мира Молодёжная Школьная "
                       u"Набережная Солнечная Полевая");
    for (QString &s : ru.streets)
        s.prepend(QStringLiteral("ул. "));
    // With the number after the street, an address reads like "ул. Ленина 12".
    ru.numberBeforeStreet = false;
    ru.cities = phrases(u"Москва|Москва|1#####;Санкт-Петербург|Санкт-Петербург|19####;"
                        u"Новосибирск|Новосибирская область|630###;Екатеринбург|Свердловская область|620###;"
                        u"Казань|Республика Татарстан|420###;Нижний Новгород|Нижегородская область|603###;"
                        u"Самара|Самарская область|443###;Владивосток|Приморский край|690###");
    ru.country = QStringLiteral("Россия");
    ru.countryCode = QStringLiteral("ru");
    ru.phonePatterns = phrases(u"+7 9## ###-##-##;8 (9##) ###-##-##;+7 (495) ###-##-##;89#########");
    all.append(ru);

    SyntheticLocale uk;
    uk.code = QStringLiteral("uk");
    uk.weight = 2;
    // Ukrainian surnames have no slash forms, so each entry is used as it stands for both genders.
    uk.female = words(u"Оксана Наталія Олена Ірина Юлія Ганна Марія Софія Дарина Вікторія Тетяна Людмила "
                      u"Христина Ярослава Соломія");
    uk.male = words(u"Олексій Андрій Дмитро Іван Юрій Микола Сергій Тарас Богдан Остап Василь Ярослав "
                    u"Євген Олег Максим Григорій");
    uk.surnames = words(u"Шевченко Коваленко Бондаренко Ткаченко Кравченко Олійник Шевчук Поліщук "
                        u"Лисенко Мельник Бойко Ковальчук Савченко Руденко Марченко Петренко Клименко "
                        u"Павленко Гнатюк Їжакевич Яковенко Єременко Зінченко Кузьменко");
    // Only 300 permille of surnames here are composed from root and suffix.
    uk.roots = words(u"Коваль Мороз Гончар Дорош Левчен Сидор Стецен Яремчук Федор Гаврил Харчен");
    uk.composedSurnamePermille = 300;
    uk.suffixes = words(u"енко ук юк ишин ів");
    uk.middles = words(u"Іванович/Іванівна Петрович/Петрівна Миколайович/Миколаївна Олексійович/Олексіївна "
                       u"Васильович/Василівна");
    uk.middlePermille = 300;
    uk.streets = words(u"Хрещатик Шевченка Франка Лесі_Українки Грушевського Січових_Стрільців");
    for (QString &s : uk.streets)
        s = QStringLiteral("вул. ") + s.replace(u'_', u' ');
    uk.cities = phrases(u"Київ|Київ|0####;Львів|Львівська область|79###;Харків|Харківська область|61###;"
                        u"Одеса|Одеська область|65###;Дніпро|Дніпропетровська область|49###");
    uk.country = QStringLiteral("Україна");
    uk.countryCode = QStringLiteral("ua");
    uk.phonePatterns = phrases(u"+380 67 ### ## ##;+380 50 ### ####;063 ### ## ##");
    all.append(uk);

    SyntheticLocale el;
    el.code = QStringLiteral("el");
    el.weight = 3;
    el.female = words(u"Μαρία Ελένη Κατερίνα Σοφία Βασιλική Γεωργία Αικατερίνη Δέσποινα Ευαγγελία Φωτεινή "
                      u"Χριστίνα Αθηνά Ιωάννα Παρασκευή Ζωή Αγγελική");
    el.male = words(u"Γιώργος Δημήτρης Νίκος Αθανάσιος Παναγιώτης Κωνσταντίνος Ιωάννης Χρήστος Βασίλης "
                    u"Σπύρος Ευάγγελος Θοδωρής Μιχάλης Στέλιος Αντώνης Ηλίας");
    el.roots = words(u"Παπα Κωνσταντιν Γεωργι Νικολα Δημητρ Αλεξ Μαυρ Καρα Οικον Σταυρ Πετρ Λαμπρ "
                     u"Χατζη Μιχαηλ Αθανασ Βλαχ Ζαχαρ Θεοδωρ Ιωανν Κυριακ Αντων Γιαννακ Μαρκ Σπυρ Τσακ "
                     u"Φραγκ Χριστ Ψαρ Ρηγ Λιαπ Μπακ");
    // 900 permille of Greek surnames are composed, and the suffix pairs give the gendered ending.
    el.composedSurnamePermille = 900;
    el.suffixes = words(u"όπουλος/οπούλου ίδης/ίδου άκης/άκη άτος/άτου ίου/ίου άς/ά");
    el.surnames = words(u"Παπαδόπουλος/Παπαδοπούλου Οικονόμου/Οικονόμου Βασιλείου/Βασιλείου "
                        u"Μακρής/Μακρή Αναγνώστου/Αναγνώστου");
    el.streets = words(u"Ερμού Σταδίου Πανεπιστημίου Αθηνάς Βασιλίσσης_Σοφίας Τσιμισκή Εγνατία "
                       u"Αγίου_Δημητρίου");
    for (QString &s : el.streets)
        s.replace(u'_', u' ');
    el.cities = phrases(u"Αθήνα|Αττική|1## ##;Θεσσαλονίκη|Κεντρική Μακεδονία|5## ##;Πάτρα|Δυτική Ελλάδα|26# ##;"
                        u"Ηράκλειο|Κρήτη|71# ##;Λάρισα|Θεσσαλία|41# ##;Ιωάννινα|Ήπειρος|45# ##");
    el.country = QStringLiteral("Ελλάδα");
    el.countryCode = QStringLiteral("gr");
    el.phonePatterns = phrases(u"+30 69# ### ####;69########;+30 210 ### ####");
    all.append(el);

    SyntheticLocale zh;
    zh.code = QStringLiteral("zh");
    zh.weight = 6;
    // Family-first order builds the display name as surname, middle and given joined without
    // spaces. zh sets no middles.
    zh.order = Order::FamilyFirst;
    zh.female = words(u"芳 娜 秀 英 敏 静 丽 艳 娟 霞 兰 玉 红 慧 琳 雪 婷 怡 欣 晨 佳 琪 梦 瑶 萱 月 美 燕 倩 颖");
    zh.male = words(u"伟 强 磊 军 洋 勇 杰 涛 明 超 平 刚 华 建 国 志 文 辉 俊 鹏 飞 宇 浩 然 轩 博 思 子 涵 龙");
    // The endings are the same lists as the first characters, so 650 permille of given names get a
    // second character, for example 芳 plus 娜.
    zh.femaleEndings = zh.female;
    zh.maleEndings = zh.male;
    zh.givenEndingPermille = 650;
    // The list includes two-character family names. With no roots set, surnames are never
    // composed.
    zh.surnames = words(u"王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 "
                        u"邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 "
                        u"陆 汪 范 金 石 廖 贾 夏 韦 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 陶 黎 "
                        u"欧阳 司马 诸葛 上官");
    zh.streets = words(u"人民路 解放路 中山路 建设路 和平路 长江路 南京路 北京路 文化路 新华路 青年路 胜利路");
    zh.numberBeforeStreet = false;
    // The 臺北 and 香港 entries override the country. 香港 has an empty postcode pattern, so its
    // postcode stays empty.
    zh.cities = phrases(u"北京|北京市|100###;上海|上海市|200###;广州|广东省|510###;深圳|广东省|518###;"
                        u"成都|四川省|610###;杭州|浙江省|310###;武汉|湖北省|430###;西安|陕西省|710###;"
                        u"臺北|臺灣|1##|臺灣|tw;香港|香港||香港|hk");
    zh.country = QStringLiteral("中国");
    zh.countryCode = QStringLiteral("cn");
    zh.phonePatterns = phrases(u"+86 13# #### ####;+86 18# #### ####;139########;(010) ########;+852 #### ####");
    all.append(zh);

    SyntheticLocale ja;
    ja.code = QStringLiteral("ja");
    ja.weight = 2;
    ja.order = Order::FamilyFirst;
    // Given names and surnames are two parts each; the readings join the same way.
    ja.female = words(u"美:ミ 結:ユ 花:ハナ 愛:アイ 真:マ 優:ユウ 咲:サキ 陽:ヒ 彩:アヤ 千:チ 菜:ナ 桜:サクラ");
    ja.male = words(u"翔:ショウ 陽:ハル 大:ダイ 健:ケン 拓:タク 悠:ユウ 蓮:レン 湊:ミナト 颯:ハヤ 隼:ハヤ "
                    u"誠:マコト 和:カズ");
    ja.femaleEndings = words(u"子:コ 衣:イ 奈:ナ 希:キ 香:カ 里:リ 美:ミ 絵:エ");
    ja.maleEndings = words(u"太:タ 斗:ト 也:ヤ 介:スケ 人:ト 樹:キ 真:マ 郎:ロウ");
    ja.givenEndingPermille = 1000;
    ja.roots = words(u"山:ヤマ 中:ナカ 田:タ 高:タカ 小:コ 石:イシ 森:モリ 松:マツ 木:キ 川:カワ 大:オオ "
                     u"藤:フジ 井:イ 本:モト 村:ムラ 野:ノ 岡:オカ 西:ニシ 上:ウエ 北:キタ 吉:ヨシ 長:ナガ");
    ja.suffixes = words(u"田:タ 川:カワ 本:モト 村:ムラ 野:ノ 口:グチ 崎:サキ 島:シマ 原:ハラ 井:イ 沢:サワ "
                        u"山:ヤマ 藤:フジ 谷:タニ");
    ja.composedSurnamePermille = 1000;
    ja.streets = words(u"丸の内 銀座 新宿 本町 中央 栄 梅田 天神 桜木町 元町");
    ja.cities = phrases(u"千代田区|東京都|100-####;横浜市|神奈川県|22#-####;大阪市|大阪府|53#-####;"
                        u"名古屋市|愛知県|45#-####;札幌市|北海道|06#-####;福岡市|福岡県|81#-####;"
                        u"京都市|京都府|60#-####");
    ja.country = QStringLiteral("日本");
    ja.countryCode = QStringLiteral("jp");
    ja.phonePatterns = phrases(u"+81 90-####-####;090-####-####;080-####-####;03-####-####;+81 6-####-####");
    all.append(ja);

    SyntheticLocale ko;
    ko.code = QStringLiteral("ko");
    ko.weight = 3;
    ko.order = Order::FamilyFirst;
    // The ending lists are the same lists as the first syllables, so 950 permille of given names
    // get a second syllable.
    ko.female = words(u"서 지 민 수 예 하 유 윤 은 채 소 다 나 혜 미 영 진 아 연 희");
    ko.male = words(u"민 준 서 도 현 우 지 호 성 태 재 동 상 영 진 훈 석 철 환 수");
    ko.femaleEndings = ko.female;
    ko.maleEndings = ko.male;
    ko.givenEndingPermille = 950;
    ko.surnames = words(u"김 이 박 최 정 강 조 윤 장 임 한 오 서 신 권 황 안 송 류 홍 전 고 문 양 손 배 "
                        u"백 허 남궁 선우");
    ko.streets = words(u"세종대로 테헤란로 강남대로 올림픽로 종로 을지로 해운대로 중앙로");
    ko.cities = phrases(u"서울특별시|서울|0####;부산광역시|부산|4####;대구광역시|대구|4####;"
                        u"인천광역시|인천|2####;광주광역시|광주|6####;수원시|경기도|16###");
    ko.country = QStringLiteral("대한민국");
    ko.countryCode = QStringLiteral("kr");
    ko.phonePatterns = phrases(u"+82 10-####-####;010-####-####;02-###-####;+82 31-###-####");
    all.append(ko);

    SyntheticLocale ar;
    ar.code = QStringLiteral("ar");
    ar.weight = 4;
    ar.female = words(u"فاطمة عائشة مريم ليلى نور سارة زينب خديجة هدى ريم سلمى ياسمين رنا لينا أمل دعاء "
                      u"منى هالة");
    ar.male = words(u"محمد أحمد علي عمر يوسف خالد حسن حسين إبراهيم كريم طارق سامي ماجد فيصل عبدالله "
                    u"مصطفى وليد زياد");
    // These middles have no slashes, so pickPart's gender flag changes nothing, and women also get
    // a name from the male list.
    ar.middles = ar.male; // the father's name
    ar.middlePermille = 550;
    ar.surnames = words(u"الحسيني العلي الشمري القحطاني المصري الخطيب حداد نصر منصور العتيبي الدوسري "
                        u"الزهراني الغامدي الحربي المطيري الأنصاري التميمي الهاشمي الكعبي البغدادي "
                        u"الشامي النجار الحلبي الرفاعي السيد عثمان سليمان يوسف عيسى درويش");
    ar.streets = words(u"شارع_الملك_فهد شارع_التحلية شارع_الجامعة شارع_النيل شارع_الاستقلال شارع_الرشيد "
                       u"شارع_الحمراء");
    for (QString &s : ar.streets)
        s.replace(u'_', u' ');
    // Five of the seven entries override the country. دبي has an empty postcode pattern, so its
    // postcode stays empty.
    ar.cities = phrases(u"الرياض|منطقة الرياض|1####;جدة|منطقة مكة المكرمة|2####;القاهرة|القاهرة|11###|مصر|eg;"
                        u"عمّان|عمّان|11###|الأردن|jo;دبي|دبي||الإمارات|ae;الدار البيضاء|الدار البيضاء-سطات|20###|المغرب|ma;بيروت|بيروت|11## ####|لبنان|lb");
    ar.country = QStringLiteral("السعودية");
    ar.countryCode = QStringLiteral("sa");
    ar.phonePatterns = phrases(u"+966 5# ### ####;05########;+20 10 #### ####;+971 50 ### ####");
    all.append(ar);

    SyntheticLocale he;
    he.code = QStringLiteral("he");
    // With weight 1, the smallest, this locale is picked for about 1 in 92 contacts.
    he.weight = 1;
    he.female = words(u"שרה רחל מרים לאה נועה תמר יעל מיכל רות אסתר חנה שירה אביגיל הדס ליאת מאיה "
                      u"עדי ענבל אורית דנה גלית קרן טליה");
    he.male = words(u"דוד משה יוסף אברהם יצחק יעקב דניאל אורי איתי נועם עומר אריאל אלון גיל רון "
                    u"עידו יונתן שחר אסף ניר תומר אייל");
    he.surnames = words(u"כהן לוי מזרחי פרץ ביטון אברהם פרידמן שפירא גולדברג אזולאי דהן אוחיון "
                        u"חדד גבאי קפלן סגל ברק רוזן שטרן גרינברג וייס כץ אשכנזי בן-דוד אלמוג שלום "
                        u"נחום טל יוסף חזן");
    // The apostrophe inside ז'בוטינסקי stays, because only underscores are replaced.
    he.streets = words(u"הרצל ויצמן בן_יהודה ז'בוטינסקי רוטשילד אלנבי יפו");
    for (QString &s : he.streets)
        s.replace(u'_', u' ');
    he.cities = phrases(u"תל אביב-יפו|מחוז תל אביב|6######;ירושלים|מחוז ירושלים|9######;חיפה|מחוז חיפה|3######");
    he.country = QStringLiteral("ישראל");
    he.countryCode = QStringLiteral("il");
    he.phonePatterns = phrases(u"+972 5#-###-####;05#-###-####;03-###-####");
    all.append(he);

    SyntheticLocale vi;
    vi.code = QStringLiteral("vi");
    vi.weight = 2;
    // Most diacritics decompose under NFKD, and đ is mapped by hand, so Nguyễn and Đức fold to
    // "nguyen" and "duc".
    vi.female = words(u"Anh Châu Hà Hạnh Hương Lan Linh Mai Nga Phương Thảo Thu Trang Yến Ngọc Diệp Hằng "
                      u"Nhung Thúy Vân");
    vi.male = words(u"Bình Dũng Hải Hiếu Khoa Long Nam Phúc Quân Sơn Tuấn Việt Đức Cường Hùng Khải Lộc "
                    u"Thắng Trí Vĩnh");
    vi.surnames = words(u"Nguyễn Trần Lê Phạm Hoàng Huỳnh Phan Vũ Võ Đặng Bùi Đỗ Hồ Ngô Dương Lý Đinh "
                        u"Trương Lâm Mai");
    // 850 permille of Vietnamese names get a middle.
    vi.middles = words(u"Văn Thị Hữu Đức Minh Thanh Ngọc Quang Xuân Hoài Bảo Gia");
    vi.middlePermille = 850;
    vi.streets = words(u"Lê_Lợi Nguyễn_Huệ Trần_Hưng_Đạo Hai_Bà_Trưng Lý_Thường_Kiệt Điện_Biên_Phủ");
    // Each street gets the "Đường " prefix and its underscores become spaces.
    for (QString &s : vi.streets)
        s = QStringLiteral("Đường ") + s.replace(u'_', u' ');
    vi.numberBeforeStreet = true;
    vi.cities = phrases(u"Hà Nội|Hà Nội|1#####;Thành phố Hồ Chí Minh|Hồ Chí Minh|7#####;Đà Nẵng|Đà Nẵng|55####;"
                        u"Huế|Thừa Thiên Huế|53####");
    vi.country = QStringLiteral("Việt Nam");
    vi.countryCode = QStringLiteral("vn");
    vi.phonePatterns = phrases(u"+84 9# ### ## ##;09# ### ####;+84 28 #### ####");
    all.append(vi);

    return all;
}

} // namespace

// The list is built once on the first call. The reference stays valid for the whole run, which is
// what lets Person keep a pointer into it.
const QList<SyntheticLocale> &syntheticLocales()
{
    static const QList<SyntheticLocale> locales = makeLocales();
    return locales;
}

const QStringList &syntheticEmailDomains()
{
    // A domain is picked uniformly, whatever the contact's locale.
    static const QStringList d = words(
        u"gmail.com yahoo.com outlook.com hotmail.com icloud.com gmx.de web.de orange.fr free.fr "
        u"yandex.ru mail.ru qq.com 163.com naver.com yahoo.co.jp wp.pl seznam.cz libero.it "
        u"example.org example.com proton.me posteo.de");
    return d;
}

const QStringList &syntheticCompanies()
{
    // Names keep their commas, ampersands and percent signs, since only ';' separates entries.
    static const QStringList c = phrases(
        u"Acme Corporation; Globex Ltd.; Initech; Umbrella Logistics; Müller & Söhne GmbH; "
        u"Société Générale des Eaux; Café Zürich AG; Björk Design AB; ООО «Ромашка»; "
        u"АО «Северсталь-Транс»; 株式会社山田製作所; 华为技术有限公司; 삼성전자; Ελληνικά Ταχυδρομεία; "
        u"شركة النور للتجارة; O'Reilly Auto Parts; AT&T; Smith, Jones & Partners LLP; 100% Organic Inc.; "
        u"Taller Núñez S.L.; Kraków Dental sp. z o.o.; Nguyễn Trading Co.; Stadtwerke Lübeck; "
        u"City Hospital; University of Springfield");
    return c;
}

const QStringList &syntheticJobTitles()
{
    static const QStringList t = phrases(
        u"Software Engineer; Sales Manager; CEO; Accountant; Nurse; Teacher; Plumber; Architect; "
        u"Geschäftsführer; Ingénieur d'études; Directora de Ventas; Бухгалтер; Менеджер по продажам; "
        u"部長; 经理; 과장; Λογιστής; مهندس; Head of R&D; VP, Operations; Office Manager");
    return t;
}

const QStringList &syntheticDepartments()
{
    // pick() returns entries as they are, so the slash in "IT / Support" is not read as a gender
    // split.
    static const QStringList d = phrases(
        u"Engineering; Sales; Finance; Human Resources; Marketing; Einkauf; Comptabilité; Logística; "
        u"Отдел кадров; 営業部; 研发部; IT / Support; R&D");
    return d;
}

const QStringList &syntheticNotes()
{
    // "\n" and "\t" are real newline and tab characters inside entries. The ';' in "Comma,
    // semicolon; and tab" splits that text into two entries.
    static const QStringList n = phrases(
        u"Met at the conference in Berlin; Prefers e-mail over calls; Allergic to peanuts!; "
        u"Call after 6 pm; Neighbour, has a spare key; Vegetarian; 50% discount_code SAVE50 (ask first); "
        u"Kids: Tom & Lily; Gate code 4711#; \"Best\" plumber in town; Owes me €20; Ruft gern zurück; "
        u"Rappeler lundi; Любит чай с лимоном; 周末不接电话; 誕生日にはお花を; 생일 선물 준비; "
        u"Καλός φίλος από το σχολείο; يفضّل الاتصال مساءً; Path: C:\\Users\\shared\\notes.txt; "
        u"Line one\nLine two; Comma, semicolon; and tab\there; Emoji 🎂🎉 for the party");
    return n;
}

const QStringList &syntheticCustomPhoneLabels()
{
    // A custom text is used for 3 % of phones, chosen uniformly from this list.
    static const QStringList l = phrases(
        u"Boat; Ferienhaus; Дача; 別荘; Office 2; Satellite; WhatsApp; Oma's Festnetz; Bureau (direct)");
    return l;
}

const QStringList &syntheticNicknameContacts()
{
    // A nickname card has an empty last name, so emailHandle always builds a syllable handle for
    // it.
    static const QStringList n = phrases(
        u"Mom ❤️; Dad; Grandma 👵; Pizza 🍕 Luigi; Taxi 🚕; Plumber; Dr. Who?; Vet (emergency); "
        u"Mamá; Papa; Мама; 妈妈; 엄마; Babcia; Hausarzt; Schlüsseldienst 24h; Office; Front desk");
    return n;
}

const QStringList &syntheticHandleSyllables()
{
    // emailHandle joins two to four of these syllables before its number.
    static const QStringList s = words(
        u"ka ri to mi na so yu ha ko ta ne li an el or is wa ze do ra mo su ji ho xi yan ming lee "
        u"park vo ba");
    return s;
}
