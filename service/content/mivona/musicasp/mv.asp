<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="euc-kr">
<title>Mivona 뮤직비디오</title>
<style>
  html, body { margin: 0; padding: 0; }
  body {
    background: #f3f5fa; color: #222; font-size: 12px;
    font-family: "Noto Sans CJK KR", "Noto Sans KR", sans-serif;
  }
  header {
    background: linear-gradient(160deg, #1b2a4a, #0d1424); color: #fff;
    padding: 6px 10px; display: flex; align-items: baseline; justify-content: space-between;
  }
  header h1 { margin: 0; font-size: 14px; letter-spacing: 1px; }
  header span { color: #8fa6cf; font-size: 10px; }
  ul { list-style: none; margin: 0; padding: 3px 6px; }
  a {
    display: flex; justify-content: space-between; align-items: center;
    padding: 4px 8px; border-radius: 4px; background: #fff; color: #1b2a4a;
    text-decoration: none; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.08);
  }
  a:hover { background: #e4efff; }
  a em { font-style: normal; font-size: 10px; color: #5f7bb0; }
  li { margin: 2px 0; display: flex; gap: 3px; }
  li a:first-child { flex: 1; }
  a.side { flex: none; padding: 4px 7px; color: #5f7bb0; font-size: 10px; }
  footer { display: flex; gap: 3px; padding: 0 6px 4px; }
  footer a { flex: 1; justify-content: center; padding: 3px 4px; font-size: 10px; color: #5f7bb0; }
</style>
</head>
<body>
<header><h1>뮤직비디오</h1><span>M/V</span></header>
<ul>
  <li><a href="mvplay.asp?list=v1&amp;sel=1">봄날의 노래 <em>하늘빛 밴드</em></a></li>
  <li><a href="mvplay.asp?list=v2&amp;sel=1">바람이 분다 <em>여름 소년</em></a></li>
  <li><a href="mvplay.asp?list=v1&amp;sel=2">별을 세는 밤 <em>은하수</em></a></li>
  <li><a href="mvplay.asp?list=v1&amp;sel=3">첫눈 <em>겨울 이야기</em></a></li>
  <li><a href="mvplay.asp?list=v2&amp;sel=2">다시 만나요 <em>푸른 숲</em></a></li>
</ul>
<footer><a href="mvjuke.asp?lists=v1-&amp;sel=1">발라드 담기</a><a href="mvjuke.asp?lists=v2-&amp;sel=1">댄스 담기</a><a href="mvjuke.asp?lists=v1-v2-v3-&amp;sel=1">전체 담기</a></footer>
</body>
</html>
