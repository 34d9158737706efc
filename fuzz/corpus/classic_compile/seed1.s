int hp;
string tag;
function go(int a, float f, string s) {
 int i; i = a * 2;
 hp = i + 1;
 tag = s;
 if (i > 5 && f < 2) return f; else i = -i;
 Item_GetType(s);
 IsObject("fuzz");
 return GetName();
}
function inc() {
#include classes\fuzz.ftr
}
