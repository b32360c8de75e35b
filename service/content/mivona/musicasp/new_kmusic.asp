<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="euc-kr">
<title>Mivona 가요 모음</title>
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
  ul { list-style: none; margin: 0; padding: 4px 6px; }
  li { margin: 3px 0; }
  a {
    display: flex; justify-content: space-between; align-items: center;
    padding: 4px 8px; border-radius: 4px; background: #fff; color: #1b2a4a;
    text-decoration: none; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.08);
  }
  a:hover { background: #e4efff; }
  a em { font-style: normal; font-size: 10px; color: #5f7bb0; }
</style>
</head>
<body>
<header><h1>가요 모음</h1><span>MUSIC</span></header>
<ul>
  <li><a href="#">이번 주 인기 가요 <em>20곡</em></a></li>
  <li><a href="#">추억의 가요 <em>30곡</em></a></li>
  <li><a href="#">발라드 모음 <em>25곡</em></a></li>
  <li><a href="#">댄스 음악 <em>20곡</em></a></li>
  <li><a href="#">잔잔한 연주곡 <em>15곡</em></a></li>
</ul>
</body>
</html>
