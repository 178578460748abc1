export function App() {
  return (
    <div className="app">
      <main className="main-content">
        <h1>Crawlwatch Dashboard</h1>
      </main>
    </div>
  );
}
